#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/Notice.h"
#include "quiz/VariantBank.h"
#include "quiz/attemptDetails.h"
#include "store/RecordStore.h"

namespace trigtest {

// Uniform in [0, 1). The program seeds a fresh generator from the time of day, to the
// microsecond, on each draw; tests pass a fixed value.
using UniformSource = std::function<float()>;
float timeOfDayUniform();

// A variant as a seat shows it: its number, its texts and what a screen reader says for them.
// On a school service the texts come from the service, which keeps the key.
struct DrawnVariant {
    int number = 0;  // 1 to variantCount, or a generated variant's identity
    Variant texts;
    Variant spoken;
};

// The variant of a fixed number or a generated identity, from its model; std::out_of_range for
// a number that names none.
DrawnVariant drawnVariant(int number);

// One of the fixed variants.
DrawnVariant drawVariant(const UniformSource& uniform = timeOfDayUniform);

// Which variants a lab's attempts draw from: the fixed five, or one generated per attempt.
enum class VariantSource { Fixed, Generated };

// A number in [0, n), n > 0, uniform; the program asks the system's random source.
using BelowSource = std::function<std::uint32_t(std::uint32_t)>;
std::uint32_t randomBelow(std::uint32_t n);

// A generated variant whose identity `below` draws.
DrawnVariant drawGeneratedVariant(const BelowSource& below = randomBelow);

struct Score {
    int score;           // lowestScore to highestScore; question 1 always counts
    std::string errors;  // "3,6," for wrong answers to questions 3 and 6
    std::array<bool, boxedQuestionCount> right{};  // each of questions 2 to 8, in order
};

Score scoreAnswers(double variantNumber, const AnswerSheet& sheet);

// "2" to "5", by the shape's grade table: the one grader of every store.
std::string gradeForScore(int score);

// What a finish tells the student, whichever store graded it: the result, and the warning for
// a second press on an attempt already graded (the program ends after it).
Notice resultNotice(int score, const std::string& grade, const std::string& errors);
Notice repeatedFinishNotice();

struct FinishOutcome {
    Notice notice;
    bool graded = false;  // whether the attempt is graded now
    bool endProgram = false;
};

// Grades the sheet against the key of the variant the attempt drew and records the result
// under `student`: the login given in this session when the attempt began, kept in memory
// since. fam.erm only confirms it: when the file no longer names that student (someone else
// logged in on this seat, or the file was changed), nothing is recorded and the notice says to
// log in again. An attempt already graded is never graded again: it gets the warning and the
// program ends. A store failure comes back as the notice, never as an exception, and leaves the
// attempt ungraded, so the student may try again once the cause is gone.
// Beside the result, the attempt log gets its details, stamped by `stamper`.
FinishOutcome finishTest(RecordStore& store, int variantNumber, bool graded, const AnswerSheet& sheet,
                         const std::string& student, const AttemptStamper& stamper = stampNow);

}  // namespace trigtest
