#pragma once

#include <QWidget>

#include "ui/AppContext.h"

class QLabel;
class QLineEdit;

namespace trigtest {

class BackgroundStep;
struct LoginOutcome;
class StatusLinesView;

// The login window, open for the whole run.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(const AppContext& context, QWidget* parent = nullptr);

signals:
    void registrationRequested();
    // Open the main menu for the student who has just logged in, or bring it to the front.
    void menuRequested(const QString& student);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void logInPressed();
    void showOutcome(const LoginOutcome& outcome);
    void placeStatusLines();

    AppContext m_context;
    QLabel* m_picture;
    QLineEdit* m_login;
    QLineEdit* m_password;
    StatusLinesView* m_status;
    BackgroundStep* m_passwordCheck;
};

}  // namespace trigtest
