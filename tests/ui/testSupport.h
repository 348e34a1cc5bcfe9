#pragma once

// Shared by the window tests: a fresh store folder per test, a presenter that records
// instead of showing a modal box, and an end-of-program recorder.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "accounts/PasswordHash.h"
#include "common/Notice.h"
#include "store/RecordStore.h"
#include "support/TempDir.h"
#include "ui/AppContext.h"
#include "ui/NoticePresenter.h"

namespace trigtest::testing {

// A store in a fresh temporary folder, removed with the object.
class TemporaryStore {
public:
    RecordStore& store() { return m_store; }
    const std::filesystem::path& directory() const { return m_directory; }
    bool exists(const std::string& file) const { return std::filesystem::exists(m_directory / file); }

private:
    TempDir m_temp;
    std::filesystem::path m_directory = m_temp.path();
    RecordStore m_store{m_directory};
};

struct PresentedNotice {
    Notice notice;
    QString parentName;  // objectName of the window it was shown over
};

// Records every Notice; onPresent, when set, runs while the "box" would be open.
class RecordingPresenter : public NoticePresenter {
public:
    void present(const Notice& notice, QWidget* parent) override {
        m_presented.push_back({notice, parent ? parent->window()->objectName() : QString()});
        if (onPresent) onPresent(notice);
    }

    const std::vector<PresentedNotice>& presented() const { return m_presented; }
    std::vector<Notice> notices() const {
        std::vector<Notice> result;
        for (const auto& p : m_presented) result.push_back(p.notice);
        return result;
    }
    void clear() { m_presented.clear(); }

    std::function<void(const Notice&)> onPresent;

private:
    std::vector<PresentedNotice> m_presented;
};

// Everything a window test needs; context() hands out an AppContext wired to the parts.
struct TestEnvironment {
    TemporaryStore temporary;
    RecordingPresenter presenter;
    int endCalls = 0;
    // How many notices had been presented when the program was ended, per call.
    std::vector<std::size_t> noticesAtEnd;

    AppContext context() {
        AppContext context;
        context.store = &temporary.store();
        context.presenter = &presenter;
        context.uniform = [] { return 0.0f; };
        context.hashCost = HashCost::minimal();
        context.endProgram = [this] {
            ++endCalls;
            noticesAtEnd.push_back(presenter.presented().size());
        };
        return context;
    }

    RecordStore& store() { return temporary.store(); }
};

// The visible top-level windows with the given objectName.
inline std::vector<QWidget*> visibleWindows(const QString& name) {
    std::vector<QWidget*> result;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) result.push_back(w);
    return result;
}

inline QString toQt(const std::string& text) { return QString::fromStdString(text); }

struct StoredAccount {
    std::string login;
    std::string password;
    bool hashed = true;  // false: the entry is kept in the clear, as older stores have it
};

// Writes the account files and their counter directly, bypassing registration.
inline void storeAccounts(RecordStore& store, const std::vector<StoredAccount>& accounts) {
    std::vector<StoreValue> logins, passwords, surnames, firstNames;
    for (const auto& account : accounts) {
        logins.emplace_back(account.login);
        passwords.emplace_back(account.hashed ? hashPassword(account.password, HashCost::minimal())
                                              : account.password);
        surnames.emplace_back("Фамилия " + account.login);
        firstNames.emplace_back("Имя " + account.login);
    }
    store.replaceFile("kontrolk.erm", {static_cast<long long>(accounts.size())});
    store.replaceFile("formlogin.erm", logins);
    store.replaceFile("formpassw.erm", passwords);
    store.replaceFile("formfamil.erm", surnames);
    store.replaceFile("formimja.erm", firstNames);
}

// Types into a text box as the student would, after emptying it.
inline void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // keyClicks takes Latin-1 only; Cyrillic letters go in as key events with their text.
    for (const QChar letter : text) {
        for (auto action : {QTest::Press, QTest::Release})
            QTest::sendKeyEvent(action, box, Qt::Key_unknown, QString(letter), Qt::NoModifier);
    }
}

}  // namespace trigtest::testing
