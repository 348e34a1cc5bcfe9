#include "ui/Form2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "accounts/registerAccount.h"
#include "ui/BackgroundStep.h"
#include "ui/FocusRing.h"
#include "ui/PictureBox.h"
#include "ui/accessibility.h"
#include "ui/accessibleNames.h"
#include "ui/artwork.h"
#include "ui/controls.h"

namespace trigtest {

Form2::Form2(const AppContext& context, QWidget* parent)
    : QWidget(parent, fixedWindowFlags), m_context(context) {
    // Before any control: a box's interface is made, and kept, at its first text.
    installAccessibility();
    setObjectName("Form2");
    setWindowTitle("Регистрация");
    setFont(formFont());
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::ToolTipBase));
    setPalette(background);
    setAutoFillBackground(true);

    auto* picture =
        placed(new PictureBox(registrationBackground, this), "Picture1", twipsRect(0, 0, 6015, 5175));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setFocusPolicy(Qt::TabFocus);

    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4"};
    const char* labelTexts[] = {"Фамилия", "Имя", "Логин", "Пароль"};
    const char* fieldNames[] = {"t1", "t2", "t3", "t4"};
    const char* markNames[] = {"xt1", "xt2", "xt3", "xt4"};
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // Qt has no scroll-bar colour of its own; scroll bars are drawn in the button face.
    QPalette markColour = palette();
    markColour.setColor(QPalette::Base, palette().color(QPalette::Button));
    for (int i = 0; i < 4; ++i) {
        const int top = 240 + 360 * i;
        auto* label =
            placed(new QLabel(labelTexts[i], picture), labelNames[i], twipsRect(360, top, 855, 255));
        label->setAlignment(Qt::AlignCenter);
        label->setPalette(white);
        label->setAutoFillBackground(true);
        m_fields[i] = makeTextBox(picture, fieldNames[i], QString(), twipsRect(1560, top, 2415, 285));
        m_marks[i] = makeTextBox(picture, markNames[i], QString(), twipsRect(4320, top, 375, 285));
        m_marks[i]->setPalette(markColour);
    }
    m_fields[3]->setEchoMode(QLineEdit::Password);

    auto* send = makeButton(this, "Command55", "Зарегистрироваться", twipsRect(1080, 2160, 3255, 570));
    send->setFont(namedFont("Arial", 14.25, QFont::Normal, true));
    send->raise();

    QWidget* previous = send;
    setTabOrder(previous, picture);
    previous = picture;
    for (int i = 0; i < 4; ++i) {
        setTabOrder(previous, m_fields[i]);
        setTabOrder(m_fields[i], m_marks[i]);
        previous = m_marks[i];
    }
    send->setFocus();

    m_passwordHash = new BackgroundStep(this);
    connect(send, &QPushButton::clicked, this, &Form2::registerPressed);

    nameRegistrationWindow(this);
    FocusRing::attach(this);
    placeWindow(this, 7665, 6555, 5130, 3330);
}

void Form2::registerPressed() {
    RegistrationForm form{m_fields[0]->text().toStdString(), m_fields[1]->text().toStdString(),
                          m_fields[2]->text().toStdString(), m_fields[3]->text().toStdString()};
    RegistrationOutcome checked = checkRegistrationForm(form);
    if (!readyToStore(checked)) return showOutcome(checked);
    // Hashing the password takes a noticeable moment and storing may wait for another copy's
    // lock: both run off the window thread, which keeps painting meanwhile.
    m_passwordHash->startStoreStep(
        [lab = m_context.lab, form = std::move(form), checked](const StillWanted& stillWanted) {
            return lab->registerStudent(form, checked, stillWanted);
        },
        [this](const RegistrationOutcome& outcome) { showOutcome(outcome); });
}

void Form2::showOutcome(const RegistrationOutcome& outcome) {
    QLineEdit* toCorrect = nullptr;
    for (int i = 0; i < 4; ++i) {
        if (const char* text = markText(outcome.marks[i])) m_marks[i]->setText(text);
        // A mark is a "?" in a small box; a reader hears why on the field, where the focus
        // goes, and on the mark.
        const QString heard = spokenMark(m_marks[i]->text(), m_fields[i]->text(), i == 2);
        m_fields[i]->setAccessibleDescription(heard);
        m_marks[i]->setAccessibleDescription(heard);
        if (!heard.isEmpty() && !toCorrect) toCorrect = m_fields[i];
    }
    if (toCorrect) {
        toCorrect->setFocus(Qt::OtherFocusReason);
        m_passwordHash->returnFocusTo(toCorrect);
    }
    if (outcome.notice) m_context.presenter->present(*outcome.notice, this);
    if (outcome.endProgram) m_context.endProgram();
}

void Form2::closeEvent(QCloseEvent* event) {
    refuseWindowSystemClose(event);
    // A password still being hashed when the window goes is never stored.
    if (event->isAccepted()) m_passwordHash->abandon();
}

}  // namespace trigtest
