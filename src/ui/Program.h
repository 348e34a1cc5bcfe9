#pragma once

#include <QObject>
#include <QPointer>

#include "ui/AppContext.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form4.h"

namespace trigtest {

// Owns the windows and the navigation between them. The login window opens at start;
// the registration window and the menu open on request, once each, and are raised when
// asked for again.
class Program : public QObject {
    Q_OBJECT
public:
    // A context without endProgram gets one that closes every window and leaves the event loop.
    explicit Program(AppContext context, QObject* parent = nullptr);
    ~Program() override;

    void start();

    const AppContext& context() const { return m_context; }
    Form1* loginWindow() const { return m_login; }
    Form2* registrationWindow() const { return m_registration; }
    Form4* menuWindow() const { return m_menu; }

private:
    void openRegistration();
    void openMenu(const QString& student);
    void closeAll();

    AppContext m_context;
    QPointer<Form1> m_login;
    QPointer<Form2> m_registration;
    QPointer<Form4> m_menu;
};

}  // namespace trigtest
