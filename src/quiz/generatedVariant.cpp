#include "quiz/generatedVariant.h"

#include <stdexcept>

namespace trigtest {

QuizVariant generatedVariant(int identity) {
    if (!isGeneratedIdentity(identity)) throw std::out_of_range("no generated variant has this identity");
    throw std::logic_error("generated variants are not built yet");
}

}  // namespace trigtest
