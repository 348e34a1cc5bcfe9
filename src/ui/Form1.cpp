#include "ui/Form1.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/logIn.h"
#include "ui/BackgroundStep.h"
#include "ui/PictureBox.h"
#include "ui/StatusLinesView.h"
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

    connect(enter, &QPushButton::clicked, this, &Form1::logInPressed);
    connect(registration, &QPushButton::clicked, this, &Form1::registrationRequested);
    connect(exit, &QPushButton::clicked, this, [this] { m_context.endProgram(); });

    nameLoginWindow(this);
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
    RecordStore* store = m_context.store;
    const std::string login = m_login->text().toStdString();
    std::string typed = m_password->text().toStdString();
    // Each store step may wait for another copy's lock, and checking the password takes a
    // noticeable moment: all of it runs off the window thread, which keeps painting.
    m_passwordCheck->startStoreStep(
        [store, login] { return lookUpLogin(*store, login); },
        [this, store, login, typed = std::move(typed)](const LoginLookup& lookup) {
            if (!lookup.entry) return showOutcome(lookup.outcome);
            auto checkTyped = [entry = *lookup.entry, typed, cost = m_context.hashCost] {
                return checkPassword(entry, typed, cost);
            };
            m_passwordCheck->start(
                std::move(checkTyped), [this, store, login, lookup](const PasswordCheck& check) {
                    m_passwordCheck->startStoreStep(
                        [store, login, lookup, check] { return completeLogin(*store, login, lookup, check); },
                        [this](const LoginOutcome& outcome) { showOutcome(outcome); });
                });
        });
}

void Form1::showOutcome(const LoginOutcome& outcome) {
    m_status->append(toQt(outcome.lines));
    if (outcome.notice) m_context.presenter->present(*outcome.notice, this);
    if (outcome.openMenu) emit menuRequested(QString::fromStdString(outcome.student));
}

void Form1::closeEvent(QCloseEvent* event) {
    refuseWindowSystemClose(event);
    // A login still being checked when the window goes is dropped unfinished.
    if (event->isAccepted()) m_passwordCheck->abandon();
}

}  // namespace trigtest
