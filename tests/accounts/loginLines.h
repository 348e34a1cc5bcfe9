#pragma once

namespace trigtest::test {

// The status lines a login prints, as the tests expect them.
inline constexpr const char* nameFound = "ИМЯ  НАЙДЕНО";
inline constexpr const char* notFound = "ПОЛЬЗОВАТЕЛЬ  НЕ  НАЙДЕН";
inline constexpr const char* loggedIn = "ВХОД  ВЫПОЛНЕН";
inline constexpr const char* notLoggedIn = "ВХОД  НЕ  ВЫПОЛНЕН";

}  // namespace trigtest::test
