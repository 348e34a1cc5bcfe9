#pragma once

#include <cstdint>

#include "quiz/quizVariant.h"

namespace trigtest {

// Generated variants are numbered by their identity: six digits, so that none is taken for one
// of the fixed variants 1 to variantCount. The same identity makes the same variant, byte for
// byte, on every build and system.
inline constexpr int firstGeneratedIdentity = 100000;
inline constexpr int lastGeneratedIdentity = 999999;
inline constexpr int generatedIdentityCount = lastGeneratedIdentity - firstGeneratedIdentity + 1;

constexpr bool isGeneratedIdentity(long long number) {
    return number >= firstGeneratedIdentity && number <= lastGeneratedIdentity;
}

// The variant of a generated identity; std::out_of_range for any other number.
QuizVariant generatedVariant(int identity);

}  // namespace trigtest
