#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace trigtest {

// Asks the teacher's password for the school server: the text typed is never shown, and it
// lives only until the store has been opened with it.
class TeacherPasswordDialog : public QDialog {
public:
    // `reason`: why it is asked (none found, or the last one turned down).
    explicit TeacherPasswordDialog(const QString& reason, QWidget* parent = nullptr);
    QString password() const;

private:
    QLineEdit* m_password;
};

// Returns the password, or nullopt when the teacher cancels.
using TeacherPasswordAsker = std::function<std::optional<QString>(QWidget* parent, const QString& reason)>;
std::optional<QString> askTeacherPasswordWithDialog(QWidget* parent, const QString& reason);

struct StudentPasswordRequest {
    QString login;
    QString password;
};

// A student's new password, typed twice; "Сменить пароль" waits until a login is given and
// both fields agree.
class StudentPasswordDialog : public QDialog {
public:
    explicit StudentPasswordDialog(const QString& login, QWidget* parent = nullptr);
    StudentPasswordRequest request() const;

private:
    void check();

    QLineEdit* m_login;
    QLineEdit* m_password;
    QLineEdit* m_again;
    QLabel* m_problem;
    QDialogButtonBox* m_buttons;
};

// Returns the request, or nullopt when the teacher cancels. `login` fills the login field.
using StudentPasswordAsker =
    std::function<std::optional<StudentPasswordRequest>(QWidget* parent, const QString& login)>;
std::optional<StudentPasswordRequest> askStudentPasswordWithDialog(QWidget* parent, const QString& login);

}  // namespace trigtest
