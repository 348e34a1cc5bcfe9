#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "ui/AppContext.h"

namespace trigtest {

class BackgroundStep;
class Form3;
class LinesBox;

// The main menu, open from the first successful login to the end of the program. It acts for
// the student of the latest login in this run, whom the login window hands it.
class Form4 : public QWidget {
    Q_OBJECT
public:
    Form4(const AppContext& context, std::string student, QWidget* parent = nullptr);

    // A later login in the same run: the history and the next test are that student's. An open
    // test window stays with the student who began it.
    void setStudent(std::string student) { m_student = std::move(student); }
    const std::string& student() const { return m_student; }

    Form3* testWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openTest();
    void showHistory();
    void exitPressed();

    AppContext m_context;
    std::string m_student;
    BackgroundStep* m_storeStep = nullptr;
    LinesBox* m_status;
    // A window of its own, owned by the menu; cleared when it closes and deletes itself.
    QPointer<Form3> m_test;
};

}  // namespace trigtest
