#pragma once

#include <array>
#include <string>

#include "common/quizShape.h"

namespace trigtest {

// The 24 texts of one variant: the formula, the two intervals and the options, numbered 2 to 25.
struct Variant {
    std::array<std::string, 24> texts;

    // textNo 2 to 25: 2 the formula, 3 and 7 the intervals of questions 2 and 3, the rest options.
    const std::string& field(int textNo) const { return texts.at(static_cast<std::size_t>(textNo - 2)); }

    // The text number of option 1 to 3 of question 2 to 8. Questions 2 and 3 carry an
    // interval before their options.
    static int optionTextNo(int question, int option) {
        if (question == 2) return 3 + option;
        if (question == 3) return 7 + option;
        return 10 + (question - 4) * 3 + option;
    }
    // The interval's text number for questions 2 and 3; 0 for the others, which have none.
    static int intervalTextNo(int question) { return question == 2 ? 3 : question == 3 ? 7 : 0; }
};

// For questions 2 to 8, which option (1 to 3) is correct.
struct AnswerKey {
    std::array<int, boxedQuestionCount> options;

    int optionFor(int question) const {
        return options.at(static_cast<std::size_t>(question - firstBoxedQuestion));
    }
};

// Which options the student ticked: three per question, questions 2 to 8, numbered 1 to 21.
struct AnswerSheet {
    std::array<bool, boxCount> boxes{};

    // checkNo 1 to 21: option 1 to 3 of question 2, then of question 3, and so on.
    bool ticked(int checkNo) const { return boxes.at(static_cast<std::size_t>(checkNo - 1)); }
    void setTicked(int checkNo, bool on) { boxes.at(static_cast<std::size_t>(checkNo - 1)) = on; }
    // The number of option 1 to 3 of question 2 to 8.
    static int checkNoFor(int question, int option) {
        return (question - firstBoxedQuestion) * optionsPerQuestion + option;
    }
};

// Caption of question 1 to 8.
const std::string& questionCaption(int question);

// Variant 1 to 5; throws std::out_of_range for other numbers.
const Variant& variant(int number);

struct QuizVariant;
// The function and questions of variant 1 to 5, which its texts and key are derived from; throws
// std::out_of_range for other numbers.
const QuizVariant& variantModel(int number);

// The model of a fixed variant or of a generated identity; std::out_of_range for any other number.
QuizVariant anyVariantModel(int number);
// Whether the number names a fixed variant or a generated one.
bool isVariantNumber(long long number);

// The key of variants 2 to 5 and of a generated identity for those numbers, and the key of
// variant 1 for any other number, fractions included.
AnswerKey keyFor(double number);

// Right when exactly the key's option of the question is ticked.
bool isCorrect(const AnswerKey& key, int question, const AnswerSheet& sheet);

}  // namespace trigtest
