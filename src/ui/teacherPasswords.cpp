/*
 * Asks for passwords in two modal dialogs, one for the teacher's own password and one for a
 * student's new one. The ask functions build a dialog on the stack, run it, and read the fields
 * after it is accepted and before it is destroyed. Each dialog keeps its confirming button off
 * until the input is complete; whether a password is right or acceptable is left to the caller.
 * Accessible names and descriptions are set alongside the visible texts, so a screen reader gets
 * the same information.
 */
#include "ui/teacherPasswords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/accessibility.h"

namespace trigtest {

namespace {

// Used for every password field here, so masking and input hints stay the same. The parent owns
// the field; "heard" is the name a screen reader speaks.
QLineEdit* passwordField(QWidget* parent, const QString& name, const QString& heard) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    // No suggestions, no capitals added and nothing remembered by an input method.
    field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
    field->setAccessibleName(heard);
    return field;
}

}  // namespace

TeacherPasswordDialog::TeacherPasswordDialog(const QString& reason, QWidget* parent) : QDialog(parent) {
    // A reader hears a mask for each character typed, never the character: the dialog may be
    // the first window of the program, before any of the student's.
    installAccessibility();
    setObjectName("TeacherPasswordDialog");
    setWindowTitle("Пароль учителя");
    auto* layout = new QVBoxLayout(this);
    auto* why = new QLabel(reason, this);
    why->setObjectName("passwordReason");
    why->setWordWrap(true);
    why->setAccessibleName("Почему нужен пароль");
    layout->addWidget(why);
    auto* form = new QFormLayout;
    m_password = passwordField(this, "teacherPassword", "Пароль учителя");
    // The label with the reason cannot take the focus, so the field repeats it for a reader who
    // lands there directly.
    m_password->setAccessibleDescription(reason);
    auto* label = new QLabel("&Пароль учителя:", this);
    // The buddy makes the label's "&" letter a shortcut that moves the focus into the field.
    label->setBuddy(m_password);
    form->addRow(label, m_password);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText("&Войти");
    ok->setObjectName("logIn");
    ok->setAccessibleName("Войти");
    // The field starts empty and textChanged has not fired yet, so the button is switched off by
    // hand.
    ok->setEnabled(false);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText("Отмена");
    cancel->setObjectName("cancel");
    cancel->setAccessibleName("Отмена");
    layout->addWidget(buttons);
    // Spaces count as input, since a password may contain them. With the button as context object,
    // the connection ends when the button is destroyed.
    connect(m_password, &QLineEdit::textChanged, ok, [ok](const QString& text) { ok->setEnabled(!text.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_password->setFocus();
    setMinimumWidth(420);
}

// Returned exactly as typed, without trimming.
QString TeacherPasswordDialog::password() const { return m_password->text(); }

// Nullopt means the dialog was cancelled or closed.
std::optional<QString> askTeacherPasswordWithDialog(QWidget* parent, const QString& reason) {
    TeacherPasswordDialog dialog(reason, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.password();
}

StudentPasswordDialog::StudentPasswordDialog(const QString& login, QWidget* parent) : QDialog(parent) {
    installAccessibility();
    setObjectName("StudentPasswordDialog");
    setWindowTitle("Новый пароль ученика");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // A login passed in is only a starting value and can still be edited. With one given, the
    // focus starts in the password field, otherwise here.
    m_login = new QLineEdit(login, this);
    m_login->setObjectName("studentLogin");
    m_login->setAccessibleName("Логин ученика");
    m_password = passwordField(this, "newPassword", "Новый пароль");
    m_again = passwordField(this, "newPasswordAgain", "Новый пароль ещё раз");
    // Captures by reference, which is fine because it is used only while this constructor runs.
    // Each text needs its own "&" letter, different from those of the other rows and the
    // confirming button.
    const auto row = [&](const QString& text, QLineEdit* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    row("&Логин ученика:", m_login);
    row("&Новый пароль:", m_password);
    row("Ещё &раз:", m_again);
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setObjectName("passwordProblem");
    m_problem->setWordWrap(true);
    m_problem->setAccessibleName("Замечание");
    layout->addWidget(m_problem);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setText("&Сменить пароль");
    ok->setObjectName("changePassword");
    ok->setAccessibleName("Сменить пароль");
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setText("Отмена");
    cancel->setObjectName("cancel");
    cancel->setAccessibleName("Отмена");
    layout->addWidget(m_buttons);
    // Connected once all the widgets exist, because check() reads the three fields and writes to
    // the label and the button, whichever field changed.
    for (QLineEdit* field : {m_login, m_password, m_again}) connect(field, &QLineEdit::textChanged, this, [this] { check(); });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Nothing has been typed yet, so no signal has set the starting state; this call switches the
    // button off.
    check();
    (login.isEmpty() ? m_login : m_password)->setFocus();
    setMinimumWidth(420);
}

// Works out the message and the button from the current texts alone, so it can be called at any
// time after the widgets are made.
void StudentPasswordDialog::check() {
    // An empty second field is not yet a mismatch: "abc" with nothing shows no message, though the
    // button stays off. "abc" with "ab" shows it, and "abc" twice clears it.
    const bool differ = !m_again->text().isEmpty() && m_password->text() != m_again->text();
    const QString problem = differ ? QString("Пароли в двух полях не совпадают.") : QString();
    // Runs on every keystroke, so the label and description are touched only when the message
    // really changes.
    if (m_problem->text() != problem) {
        m_problem->setText(problem);
        // Heard where it is typed: the field a reader is on says why the button waits.
        m_again->setAccessibleDescription(problem);
    }
    // The login is trimmed, so one made of spaces counts as missing; the passwords are compared
    // and tested as typed.
    m_buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_login->text().trimmed().isEmpty() && !m_password->text().isEmpty() && !differ &&
                     !m_again->text().isEmpty());
}

// Trims the login the same way as check(). One password is enough, because the button is enabled
// only while both fields agree.
StudentPasswordRequest StudentPasswordDialog::request() const {
    return {m_login->text().trimmed(), m_password->text()};
}

// Nullopt on cancel or close; nothing is changed here, the request is only handed back.
std::optional<StudentPasswordRequest> askStudentPasswordWithDialog(QWidget* parent, const QString& login) {
    StudentPasswordDialog dialog(login, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.request();
}

}  // namespace trigtest
