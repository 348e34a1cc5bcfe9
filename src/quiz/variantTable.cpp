#include "quiz/variantTable.h"

#include "quiz/VariantBank.h"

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

}  // namespace

std::vector<std::vector<std::string>> variantTableRows() {
    std::vector<std::vector<std::string>> rows{header()};
    for (int number = 1; number <= variantCount; ++number) {
        const Variant& texts = variant(number);
        const AnswerKey key = keyFor(number);
        std::vector<std::string> row{std::to_string(number)};
        // Texts 2 to 25 stand in the header's order: the formula, then each question's interval
        // (if it has one) before its options.
        for (int textNo = 2; textNo <= 25; ++textNo) row.push_back(texts.field(textNo));
        std::string digits;
        for (int question = firstBoxedQuestion; question <= questionCount; ++question)
            digits += static_cast<char>('0' + key.optionFor(question));
        row.push_back(std::move(digits));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace trigtest
