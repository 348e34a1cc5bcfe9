#pragma once

#include <string>

#include "store/RecordStore.h"
#include "support/storeAccounts.h"

namespace trigtest::test {

// A small class from before the attempt log: three students, five results, no details; the third student's
// account has been deleted since, so only the results know that login.
inline void writeSmallClass(RecordStore& store) {
    storeAccounts(store, {{"ivanov", "секрет", false, "Иванов", "Иван"},
                          {"petrova", "пароль", false, "Петрова", "Анна \"Аня\""}});
    store.replaceFile("kol.erm", {5LL});
    store.replaceFile("itog.erm",
                      {std::string("ivanov"), std::string("3"), std::string("petrova"), std::string("4"),
                       std::string("ivanov"), std::string("5"), std::string("sidorov"), std::string("2"),
                       std::string("ivanov"), std::string("5")});
}

inline const std::string smallClassResultsCsv =
    "\xEF\xBB\xBF"
    "№;Логин;Фамилия;Имя;Класс;Оценка;Дата;Время;Вариант;Верно;"
    "Задание 2;Задание 3;Задание 4;Задание 5;Задание 6;Задание 7;Задание 8;Замечание\r\n"
    "1;ivanov;Иванов;Иван;;3;;;;;;;;;;;;\r\n"
    "2;petrova;Петрова;\"Анна \"\"Аня\"\"\";;4;;;;;;;;;;;;\r\n"
    "3;ivanov;Иванов;Иван;;5;;;;;;;;;;;;\r\n"
    "4;sidorov;;;;2;;;;;;;;;;;;\r\n"
    "5;ivanov;Иванов;Иван;;5;;;;;;;;;;;;\r\n";

inline const std::string smallClassSummaryCsv =
    "\xEF\xBB\xBF"
    "Логин;Фамилия;Имя;Класс;Попыток;Начато;Последняя;Лучшая;Средняя;Последняя попытка;Замечание\r\n"
    "ivanov;Иванов;Иван;;3;3;5;5;4,3;;\r\n"
    "petrova;Петрова;\"Анна \"\"Аня\"\"\";;1;1;4;4;4,0;;\r\n"
    "sidorov;;;;1;1;2;2;2,0;;\r\n";

}  // namespace trigtest::test
