#include "ui/Form1.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/logIn.h"
#include "ui/BackgroundStep.h"
#include "ui/FocusRing.h"
#include "ui/PictureBox.h"
#include "ui/StatusLinesView.h"
#include "ui/accessibility.h"
#include "ui/accessibleNames.h"
#include "ui/artwork.h"
#include "ui/controls.h"

namespace trigtest {

namespace {
// Picture1 fills the window, so the lines go where the picture is free of controls:
// the strip below the text boxes, left of the buttons.
constexpr int statusTop = 1140;
constexpr int statusWidth = 3600;
}  // namespace

Form1::Form1(const AppContext& context, QWidget* parent)
    : QWidget(parent, fixedWindowFlags), m_context(context) {
    // Before any control: a box's interface is made, and kept, at its first text.
    installAccessibility();
    setObjectName("Form1");
    setWindowTitle("Вход в систему");
    setFont(formFont());

    m_picture = placed(new PictureBox(loginBackground, this), "Picture1", twipsRect(0, 0, 8535, 1455));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_picture->setFocusPolicy(Qt::TabFocus);

    m_passwordCheck = new BackgroundStep(this);
    m_status = new StatusLinesView(this);
    m_status->setObjectName("statusLines");

    const QFont boxFont = namedFont("MS Sans Serif", 13.5);
    QPalette blue = palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    m_login = makeTextBox(this, "txt1", "логин", twipsRect(600, 240, 2775, 420));
    m_password = makeTextBox(this, "txt2", "пароль", twipsRect(600, 720, 2775, 420));
    for (QLineEdit* box : {m_login, m_password}) {
        box->setFont(boxFont);
        box->setPalette(blue);
    }
    m_password->setEchoMode(QLineEdit::Password);

    auto* enter = makeButton(this, "d1", "ВХОД", twipsRect(3600, 240, 1695, 255));
    enter->setFont(namedFont("MS Sans Serif", 8.25, QFont::Bold));
    auto* registration = makeButton(this, "Command2", "Регистрация", twipsRect(3600, 600, 1695, 255));
    auto* exit = makeButton(this, "Command1", "Выход", twipsRect(3600, 960, 1695, 255));

    setTabOrder(m_login, m_password);
    setTabOrder(m_password, enter);
    setTabOrder(enter, registration);
    setTabOrder(registration, exit);
    setTabOrder(exit, m_picture);
    m_login->setFocus();
    // The student types a login over the one the box starts with, as after a Tab into it.
    m_login->selectAll();

    connect(enter, &QPushButton::clicked, this, &Form1::logInPressed);
    connect(registration, &QPushButton::clicked, this, &Form1::registrationRequested);
    connect(exit, &QPushButton::clicked, this, [this] { m_context.endProgram(); });

    nameLoginWindow(this);
    FocusRing::attach(this);
    placeWindow(this, 7320, 4470, 5970, 1440);
    placeStatusLines();
}

void Form1::placeStatusLines() {
    const int top = px(statusTop);
    m_status->setGeometry(0, top, px(statusWidth), std::max(0, height() - top));
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStatusLines();
}

void Form1::logInPressed() {
    m_status->clear();
    // The store step may wait for another copy's lock, and checking the password takes a
    // noticeable moment: all of it runs off the window thread, which keeps painting.
    m_passwordCheck->startStoreStep(
        [lab = m_context.lab, login = m_login->text().toStdString(),
         typed = m_password->text().toStdString()](const StillWanted& stillWanted) {
            return lab->logIn(login, typed, stillWanted);
        },
        [this](const LoginOutcome& outcome) {
            showOutcome(outcome, outcome.accountFound ? m_password : m_login);
        });
}

void Form1::showOutcome(const LoginOutcome& outcome, QLineEdit* refused) {
    m_status->append(toQt(outcome.lines));
    // The lines are painted; a reader hears them on the field to correct, where the focus
    // goes now, and on the picture they are printed over.
    const QString heard = spokenStatusLines(m_status->lines());
    m_picture->setAccessibleDescription(heard);
    for (QLineEdit* box : {m_login, m_password}) box->setAccessibleDescription(QString());
    if (outcome.notice) m_context.presenter->present(*outcome.notice, this);
    if (!outcome.notice && !outcome.openMenu) {
        refused->setAccessibleDescription(heard);
        refused->selectAll();
        refused->setFocus(Qt::OtherFocusReason);
        m_passwordCheck->returnFocusTo(refused);
    }
    if (outcome.openMenu) emit menuRequested(QString::fromStdString(outcome.student));
}

void Form1::closeEvent(QCloseEvent* event) {
    refuseWindowSystemClose(event);
    // A login still being checked when the window goes is dropped unfinished.
    if (event->isAccepted()) m_passwordCheck->abandon();
}

}  // namespace trigtest
