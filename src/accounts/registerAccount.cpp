#include "accounts/registerAccount.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "accounts/accountScan.h"
#include "store/codepage.h"
#include "store/storeFiles.h"

namespace trigtest {

namespace {

constexpr const char* kErrorTitle = "Ошибка регистрации";

enum Field : std::size_t { Surname, FirstName, Login, Password };

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only the hash of the password is stored, so the code page does not matter for it; a line
// break or NUL would still be ambiguous to type, and bytes that are not UTF-8 cannot be typed.
std::optional<std::string> passwordProblem(std::string_view password) {
    if (password.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return "пароль не может содержать перевод строки или нулевой символ";
    }
    if (!codepage::isValidUtf8(password)) {
        return "пароль содержит недопустимые символы";
    }
    return std::nullopt;
}

// Why each field cannot be stored, as lines of one Notice; the marks of those fields become "?".
std::string invalidFields(const RegistrationForm& form, RegistrationOutcome& outcome) {
    std::string text;
    auto report = [&](Field field, const char* label, const std::optional<std::string>& problem) {
        if (!problem) {
            return;
        }
        outcome.marks[field] = FieldMark::Question;
        if (!text.empty()) {
            text += '\n';
        }
        text += std::string("Поле «") + label + "»: " + *problem;
    };
    report(Surname, "Фамилия", RecordStore::problemWith(form.surname));
    report(FirstName, "Имя", RecordStore::problemWith(form.firstName));
    std::optional<std::string> loginProblem = RecordStore::problemWith(form.login);
    if (!loginProblem && (isBlank(form.login.front()) || isBlank(form.login.back()))) {
        // The store trims blanks on reading, so such a login could never be found again.
        loginProblem = "логин не может начинаться или заканчиваться пробелом или табуляцией";
    }
    report(Login, "Логин", loginProblem);
    report(Password, "Пароль", passwordProblem(form.password));
    return text;
}

constexpr const char* hashFailureText =
    "Не удалось зашифровать пароль: не хватает памяти. Закройте другие программы и попробуйте ещё раз.";

// Everything after the field checks and the hash, under the store's exclusive lock: the
// duplicate check among the complete accounts, then the account, then the counter.
void storeAccount(RecordStore& store, const RegistrationForm& form, const std::string& hash,
                  RegistrationOutcome& outcome) {
    const StoreLock lock = store.lockExclusive();
    // Damaged account files stop the registration before anything is written. The login file
    // is read once, for its count and the duplicate check together.
    const AccountScan scan = scanAccounts(store, form.login, PasswordEntry::Skip);
    const std::size_t n = scan.complete;
    // Only a complete account holds its login; one in the tail of a cut-short registration does not.
    // A refusal writes nothing at all.
    if (scan.found()) {
        outcome.marks[Login] = FieldMark::Question;
        outcome.notice = takenLoginNotice();
        return;
    }
    if (n > 0) outcome.marks[Login] = FieldMark::Ok;

    // Lines past the complete accounts are the tail of a registration that was cut short. Each
    // append below creates its file when missing and costs one sync.
    for (const char* file : files::accountFiles) {
        if (store.exists(file)) store.keepFirstValues(file, n);
    }
    store.appendValue(files::logins, form.login);
    store.appendValue(files::passwords, hash);
    store.appendValue(files::surnames, form.surname);
    // The account is stored once its last line is: from here on it logs in.
    store.appendValue(files::firstNames, form.firstName);
    outcome.notice = registeredNotice();
    outcome.endProgram = true;
    try {
        store.rewriteCounter(files::accountCounter, static_cast<long long>(n) + 1);
    } catch (const std::exception&) {
        // The account is there; the next registration writes the counter from the files.
    }
}

}  // namespace

Notice takenLoginNotice() { return {"Такой ЛОГИН уже есть", kErrorTitle}; }

Notice registeredNotice() {
    return {"Вы успешно зарегистрированы, запустите программу заново и войти в систему под своим ЛОГИНОМ  и  ПАРОЛЕМ",
            "Регистрация успешно закончена"};
}

const char* markText(FieldMark mark) {
    switch (mark) {
        case FieldMark::Ok:
            return "OK";
        case FieldMark::Question:
            return "?";
        case FieldMark::Unchanged:
            break;
    }
    return nullptr;
}

RegistrationOutcome checkRegistrationForm(const RegistrationForm& form) {
    RegistrationOutcome outcome;
    auto& marks = outcome.marks;

    if (form.surname.empty()) {
        marks[Surname] = FieldMark::Question;
        return outcome;
    }
    marks[Surname] = FieldMark::Ok;
    if (form.firstName.empty()) {
        marks[FirstName] = FieldMark::Question;
        return outcome;
    }
    marks[FirstName] = FieldMark::Ok;
    if (form.login.empty()) {
        marks[Login] = FieldMark::Question;
        return outcome;
    }
    if (form.password.empty()) {
        marks[Password] = FieldMark::Question;
        return outcome;
    }
    marks[Password] = FieldMark::Ok;

    if (std::string problems = invalidFields(form, outcome); !problems.empty()) {
        outcome.notice = Notice{std::move(problems), kErrorTitle};
    }
    return outcome;
}

bool readyToStore(const RegistrationOutcome& checked) {
    return !checked.notice && checked.marks[Password] == FieldMark::Ok;
}

RegistrationOutcome storeRegistration(RecordStore& store, const RegistrationForm& form,
                                      const std::optional<std::string>& passwordHash,
                                      RegistrationOutcome checked) {
    RegistrationOutcome outcome = std::move(checked);
    if (!passwordHash) {
        outcome.notice = Notice{hashFailureText, kErrorTitle};
        return outcome;
    }
    try {
        storeAccount(store, form, *passwordHash, outcome);
    } catch (const std::exception& error) {
        outcome.notice = storeFailureNotice(error);
        outcome.endProgram = false;
    }
    return outcome;
}

RegistrationOutcome registerAccount(RecordStore& store, const RegistrationForm& form, const HashCost& cost) {
    RegistrationOutcome checked = checkRegistrationForm(form);
    if (!readyToStore(checked)) return checked;
    return storeRegistration(store, form, hashPasswordForStore(form.password, cost), std::move(checked));
}

}  // namespace trigtest
