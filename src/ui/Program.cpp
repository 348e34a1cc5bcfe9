#include "ui/Program.h"

#include <QCoreApplication>

#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"

namespace trigtest {

namespace {
void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

Program::Program(AppContext context, QObject* parent) : QObject(parent), m_context(std::move(context)) {
    if (!m_context.endProgram) {
        m_context.endProgram = [this] {
            closeAll();
            QCoreApplication::quit();
        };
    }
    m_login = new Form1(m_context);
    connect(m_login, &Form1::registrationRequested, this, &Program::openRegistration);
    connect(m_login, &Form1::menuRequested, this, &Program::openMenu);
}

Program::~Program() {
    // The menu deletes an open test window with itself.
    delete m_menu.data();
    delete m_registration.data();
    delete m_login.data();
}

void Program::start() { m_login->show(); }

void Program::openRegistration() {
    if (!m_registration) m_registration = new Form2(m_context);
    bringToFront(m_registration);
}

void Program::openMenu(const QString& student) {
    if (m_menu) {
        m_menu->setStudent(student.toStdString());
    } else {
        m_menu = new Form4(m_context, student.toStdString());
    }
    bringToFront(m_menu);
}

void Program::closeAll() {
    // The program's own windows, the test window included; none of them asks first. Other
    // top-level widgets of the process are not ours to close.
    if (m_menu && m_menu->testWindow()) m_menu->testWindow()->close();
    const QList<QWidget*> windows{m_menu.data(), m_registration.data(), m_login.data()};
    for (QWidget* window : windows)
        if (window) window->close();
}

}  // namespace trigtest
