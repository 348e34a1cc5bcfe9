#include "quiz/VariantBank.h"

#include <stdexcept>

namespace trigtest {

namespace {

const std::array<std::string, questionCount> captions = {
    "1. Постройте график функции ",
    "2. Найдите наибольшее значение  этой  функции на отрезке",
    "3. Найдите наименьшее значение этой  функции на отрезке",
    "4. Какой период  у  этой  функции",
    "5. Какой из промежутков является промежутком    возрастания  функции",
    "6. Какой из промежутков является промежутком    убывания  функции",
    "7. Укажите отрезок который является  областью  определения  функции",
    "8. Укажите отрезок который является  областью  значения  функции",
};

// Per variant, the texts of Text2 to Text25.
const std::array<Variant, variantCount> variants = {{
    {{
        "y = 2sin(x)+1",
        "[0; 11П/6]",
        "1",
        "2",
        "3",
        "[-П/3; 11П/6]",
        "-1",
        "-2",
        "-3",
        "П",
        "2П",
        "3П",
        "[П/6; П/3]",
        "[-3П/2; -П]",
        "[П; 7П/6]",
        "[11П/6; 2П]",
        "[-П/6; 0]",
        "[П; 3П/2]",
        "[-1; 0]",
        "[-3; 0]",
        "(-00; +00)",
        "[-1; 1]",
        "[-1; 3]",
        "[0; 3]",
    }},
    {{
        "y = cos(2x)+2",
        "[-11П/6; -П/6]",
        "3",
        "2",
        "1",
        "[0; 4П/3]",
        "3",
        "2",
        "1",
        "П",
        "2П",
        "3П",
        "[-4П/3; 2П]",
        "[-4П/3; -7П/6]",
        "[-5П/6; -П/2]",
        "[П; 7П/6]",
        "[П/2; П]",
        "[-11П/6; -П]",
        "[-1; 0]",
        "[-3; 0]",
        "(-00; +00)",
        "[-1; 1]",
        "[1; 3]",
        "[0; 3]",
    }},
    {{
        "y= - 2sin(2x)",
        "[5П/3; 2П]",
        "3",
        "2",
        "1",
        "[П/6; 5П/6]",
        "-3",
        "-2",
        "-1",
        "П",
        "2П",
        "3П",
        "[5П/6; -П]",
        "[7П/6; 3П/2]",
        "[-5П/3; -4П/3]",
        "[0; П/2]",
        "[3П/2; 5П/3]",
        "[-П; -5П/6]",
        "(-00; +00)",
        "[-3; 0]",
        "[-1; 0]",
        "[-1; 4]",
        "[-2; 2]",  // the range of -2sin(2x); the old text offered no right answer
        "[0; 4]",
    }},
    {{
        "y= - 4cos(3x)",
        "[0; 2П/3]",
        "4",
        "2",
        "5",
        "[-П/6; 0]",
        "-3",
        "-4",
        "-5",
        "2П",
        "2П/3",
        "3П",
        "[5П/6; П]",
        "[7П/6; 3П/2]",
        "[-5П/3; -4П/3]",
        "[0; П/6]",
        "[3П/2; 5П/3]",
        "[-П; -5П/6]",
        "(-00; +00)",
        "[-3; 0]",
        "[-1; 0]",
        "[-1; 4]",
        "[0; 4]",
        "[-4; 4]",
    }},
    {{
        "y= tg(3x+2)",
        "[-П/6; П/6]",
        "Несуществует",
        "5",
        "4",
        "[-П/6; П/6]",
        "4",
        "5",
        "Несуществует",
        "2П",
        "П/3",
        "3П",
        "Не возрастает на отрезке значения",
        "Возрастает на отрезке значения",
        "Всегда убывает",
        "Никогда не убывает",
        "Убывает на отрезке значения",
        "Всегда возрастает",
        "(-00; +00)",
        "[7П/6; 2П]",
        "[-П/6; П/6]",
        "[-00; +00]",
        "[-5; -5]",
        "[-4; -4]",
    }},
}};

// Per variant, the correct option of questions 2 to 8.
const std::array<AnswerKey, variantCount> keys = {{
    {{3, 1, 2, 1, 3, 3, 2}},
    {{1, 3, 1, 2, 1, 3, 2}},
    {{2, 2, 1, 3, 3, 1, 2}},  // question 5: only the third interval is one of increase
    {{1, 2, 2, 1, 3, 1, 3}},
    {{1, 3, 2, 2, 1, 3, 1}},
}};

}  // namespace

const std::string& questionCaption(int question) {
    if (question < 1 || question > questionCount) throw std::out_of_range("question number out of range");
    return captions[static_cast<std::size_t>(question - 1)];
}

const Variant& variant(int number) {
    if (number < 1 || number > variantCount) throw std::out_of_range("variant number out of range");
    return variants[static_cast<std::size_t>(number - 1)];
}

AnswerKey keyFor(double number) {
    for (int n = 2; n <= variantCount; ++n) {
        if (number == n) return keys[static_cast<std::size_t>(n - 1)];
    }
    return keys[0];
}

bool isCorrect(const AnswerKey& key, int question, const AnswerSheet& sheet) {
    const int right = key.optionFor(question);
    for (int option = 1; option <= 3; ++option) {
        if (sheet.ticked(AnswerSheet::checkNoFor(question, option)) != (option == right)) return false;
    }
    return true;
}

}  // namespace trigtest
