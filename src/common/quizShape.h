#pragma once

#include <string_view>

// The test's shape: every layer counts variants, questions, boxes, scores and grades by these
// names, so the numbers are written only here.
namespace trigtest {

// The fixed variants, numbered 1 to variantCount.
inline constexpr int variantCount = 5;
// The questions, numbered 1 to questionCount. Question 1 has no options and always counts.
inline constexpr int questionCount = 8;
// The questions with options to tick: firstBoxedQuestion to questionCount.
inline constexpr int firstBoxedQuestion = 2;
inline constexpr int boxedQuestionCount = questionCount - firstBoxedQuestion + 1;
inline constexpr int optionsPerQuestion = 3;
// The check boxes, numbered 1 to boxCount: the options of question 2, then of question 3…
inline constexpr int boxCount = boxedQuestionCount * optionsPerQuestion;

// The number right: question 1 always counts, so the lowest is 1 and the highest every question.
inline constexpr int lowestScore = 1;
inline constexpr int highestScore = questionCount;

// The grades, "2" to "5".
inline constexpr int lowestGrade = 2;
inline constexpr int highestGrade = 5;
inline constexpr char lowestGradeSymbol = static_cast<char>('0' + lowestGrade);
inline constexpr char highestGradeSymbol = static_cast<char>('0' + highestGrade);

// The grade for a number right: 1 to 3 gives 2, 4 and 5 give 3, 6 and 7 give 4, all 8 give 5.
// A number below the range grades as its lowest, above it as its highest.
constexpr int gradeOfScore(int score) {
    if (score <= 3) return lowestGrade;
    if (score <= 5) return 3;
    if (score < highestScore) return 4;
    return highestGrade;
}

constexpr char gradeSymbol(int grade) { return static_cast<char>('0' + grade); }

// Whether the text is one of the grades "2" to "5".
constexpr bool isGradeText(std::string_view text) {
    return text.size() == 1 && text[0] >= lowestGradeSymbol && text[0] <= highestGradeSymbol;
}

static_assert(gradeOfScore(lowestScore) == lowestGrade && gradeOfScore(highestScore) == highestGrade);
static_assert(highestGrade <= 9 && variantCount <= 9 && highestScore <= 9, "each is one digit in the texts");

}  // namespace trigtest
