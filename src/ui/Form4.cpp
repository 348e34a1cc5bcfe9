#include "ui/Form4.h"

#include <QPushButton>

#include "ui/BackgroundStep.h"
#include "ui/FocusRing.h"
#include "ui/Form3.h"
#include "ui/LinesBox.h"
#include "ui/accessibility.h"
#include "ui/accessibleNames.h"
#include "ui/controls.h"

namespace trigtest {

Form4::Form4(const AppContext& context, std::string student, QWidget* parent)
    : QWidget(parent, fixedWindowFlags), m_context(context), m_student(std::move(student)) {
    // Before any control: a box's interface is made, and kept, at its first text.
    installAccessibility();
    setObjectName("Form4");
    setWindowTitle("Вход выполнен");
    setFont(formFont());

    // Lines printed left of the buttons and never cleared; the newest stay in view.
    m_status = placed(new LinesBox(this), "statusLines", twipsRect(0, 0, 2160, 3690));
    m_status->setFrameShape(QFrame::NoFrame);
    m_status->setFocusPolicy(Qt::NoFocus);
    m_status->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette surface = m_status->palette();
    surface.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_status->setPalette(surface);

    auto* test = makeButton(this, "Command1", "Пройти  тестирование", twipsRect(2160, 720, 2415, 495));
    auto* history =
        makeButton(this, "Command2", "Посмотреть историю оценок", twipsRect(2160, 1560, 2415, 495));
    auto* exit = makeButton(this, "Command3", "Выход", twipsRect(2160, 2400, 2415, 495));
    setTabOrder(test, history);
    setTabOrder(history, exit);
    test->setFocus();

    m_storeStep = new BackgroundStep(this);
    connect(test, &QPushButton::clicked, this, &Form4::openTest);
    connect(history, &QPushButton::clicked, this, &Form4::showHistory);
    connect(exit, &QPushButton::clicked, this, &Form4::exitPressed);

    nameMenuWindow(this);
    FocusRing::attach(this);
    placeWindow(this, 7155, 3420, 6225, 3690);
}

Form3* Form4::testWindow() const { return m_test; }

void Form4::openTest() {
    if (m_test) {
        if (m_test->isMinimized()) m_test->showNormal();
        m_test->raise();
        m_test->activateWindow();
        return;
    }
    // The store begins the attempt (on a server, it draws the variant); the window opens with it.
    m_storeStep->startStoreStep([lab = m_context.lab, student = m_student] { return lab->startAttempt(student); },
                                [this, student = m_student](const StartedAttempt& attempt) {
                                    if (attempt.notice || !attempt.drawn) {
                                        if (attempt.notice) m_context.presenter->present(*attempt.notice, this);
                                        return;
                                    }
                                    m_test = new Form3(m_context, attempt, student, this);
                                    m_test->show();
                                });
}

void Form4::showHistory() {
    struct Shown {
        QStringList lines;
        Notice notice;
    };
    // The lines are made ready on the worker too: the window thread only adds them.
    m_storeStep->startStoreStep(
        [lab = m_context.lab, student = m_student] {
            HistoryOutcome outcome = lab->grades(student);
            Shown shown{toQt(outcome.lines), std::move(outcome.notice)};
            // The grades are on the window, but a reader hears the box: it says them too.
            // A refused history has its heading alone, and its notice says why.
            if (shown.lines.size() > 1) {
                const QString grades = spokenGrades(shown.lines);
                // The notice has no full stop of its own; without one the grades run into it.
                shown.notice.spoken = shown.notice.text + ". " + grades.toStdString();
            }
            return shown;
        },
        [this](const Shown& shown) {
            m_status->append(shown.lines);
            m_context.presenter->present(shown.notice, this);
        });
}

void Form4::exitPressed() {
    m_storeStep->startStoreStep([lab = m_context.lab] { return lab->logOut(); },
                                [this](const LogoutOutcome& outcome) {
                                    if (outcome.notice) m_context.presenter->present(*outcome.notice, this);
                                    m_context.endProgram();
                                });
}

void Form4::closeEvent(QCloseEvent* event) { refuseWindowSystemClose(event); }

}  // namespace trigtest
