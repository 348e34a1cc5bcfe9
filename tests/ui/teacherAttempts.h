#pragma once

// For the teacher's window tests: attempts graded and recorded by the folder's own finish, and
// the window settled after each change.

#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <string>

#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "store/RecordStore.h"
#include "store/storeFiles.h"
#include "support/TempDir.h"
#include "ui/TeacherWindow.h"

namespace trigtest::test {

// The key's options ticked, but for the first wrongQuestions questions, which get the next option.
inline AnswerSheet sheetWithWrong(int variant, int wrongQuestions) {
    AnswerSheet sheet;
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        const int right = keyFor(variant).optionFor(question);
        const int ticked = question - firstBoxedQuestion < wrongQuestions ? right % 3 + 1 : right;
        sheet.setTicked(AnswerSheet::checkNoFor(question, ticked), true);
    }
    return sheet;
}

// As a seat of the lab's room 12 finishes it at `when`.
inline void finishAs(RecordStore& store, const std::string& login, int variant, int wrong, AttemptTime when) {
    store.replaceFile(files::currentUser, {login});
    const FinishOutcome outcome = finishTest(store, variant, false, sheetWithWrong(variant, wrong), login,
                                             [when] { return AttemptStamp{when, "КАБИНЕТ-12"}; });
    QVERIFY(outcome.graded);
}

inline std::string bytesOf(const std::filesystem::path& path) { return fileBytes(path); }

// Once the window has read the store and filled its tables.
inline void settle(TeacherWindow& window) { QTRY_VERIFY_WITH_TIMEOUT(window.isSettled(), 10000); }

inline void chooseSpan(TeacherWindow& window, TeacherWindow::Span span) {
    window.findChild<QComboBox*>("periodSpan")->setCurrentIndex(static_cast<int>(span));
    settle(window);
}

}  // namespace trigtest::test
