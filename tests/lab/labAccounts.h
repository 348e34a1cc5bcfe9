#pragma once

#include <string>

#include "accounts/registerAccount.h"
#include "quiz/VariantBank.h"

// What the lab helper registers and answers, so that the tests can tell every record apart.
namespace trigtest::lab {

inline std::string passwordOf(const std::string& login) { return "pw-" + login; }

inline RegistrationForm formFor(const std::string& login) {
    return {"Фамилия-" + login, "Имя-" + login, login, passwordOf(login)};
}

// The grade of a student's test number i: 2, 3, 4, 5, 2, ...
inline std::string gradeFor(int i) { return std::to_string(2 + i % 4); }

// Answers to variant 1 that earn gradeFor(i): questions 2 on answered right, as many as needed.
inline AnswerSheet sheetFor(int i) {
    constexpr int rightAnswers[] = {0, 3, 5, 7};  // scores 1, 4, 6 and 8
    const AnswerKey key = keyFor(1);
    AnswerSheet sheet;
    for (int question = 2; question < 2 + rightAnswers[i % 4]; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question)), true);
    // A wrong box elsewhere keeps the other questions wrong.
    for (int question = 2 + rightAnswers[i % 4]; question <= questionCount; ++question)
        sheet.setTicked(AnswerSheet::checkNoFor(question, key.optionFor(question) % 3 + 1), true);
    return sheet;
}

// A uniform value that draws fixed variant `number`.
inline float uniformFor(int number) {
    return (static_cast<float>(number) - 0.5f) / static_cast<float>(variantCount);
}

}  // namespace trigtest::lab
