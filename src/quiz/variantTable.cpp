#include "quiz/variantTable.h"

#include <stdexcept>

#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/quizVariant.h"

namespace trigtest {

namespace {

std::vector<std::string> header() {
    std::vector<std::string> row{"Вариант", "Формула"};
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        if (Variant::intervalTextNo(question) != 0) row.push_back("Отрезок " + std::to_string(question));
        for (int option = 1; option <= optionsPerQuestion; ++option)
            row.push_back(std::to_string(question) + "." + std::to_string(option));
    }
    row.push_back("Ключ");
    return row;
}

std::vector<std::string> row(int number, const Variant& texts, const AnswerKey& key) {
    std::vector<std::string> cells{std::to_string(number)};
    // Texts 2 to 25 stand in the header's order: the formula, then each question's interval
    // (if it has one) before its options.
    for (int textNo = 2; textNo <= 25; ++textNo) cells.push_back(texts.field(textNo));
    std::string digits;
    for (int question = firstBoxedQuestion; question <= questionCount; ++question)
        digits += static_cast<char>('0' + key.optionFor(question));
    cells.push_back(std::move(digits));
    return cells;
}

}  // namespace

std::vector<std::vector<std::string>> variantTableRows() {
    std::vector<std::vector<std::string>> rows{header()};
    for (int number = 1; number <= variantCount; ++number)
        rows.push_back(row(number, variant(number), keyFor(number)));
    return rows;
}

std::vector<std::vector<std::string>> generatedVariantTableRows(int first, int count) {
    // Checked before any row is made: a long table that fails at its end would be work thrown away.
    if (count < 0 || !isGeneratedIdentity(first) ||
        (count > 0 && !isGeneratedIdentity(static_cast<long long>(first) + count - 1)))
        throw std::out_of_range("the identities leave the generated range");
    std::vector<std::vector<std::string>> rows{header()};
    rows.reserve(static_cast<std::size_t>(count) + 1);
    for (int identity = first; identity < first + count; ++identity) {
        const QuizVariant model = generatedVariant(identity);
        rows.push_back(row(identity, model.texts(), model.key()));
    }
    return rows;
}

}  // namespace trigtest
