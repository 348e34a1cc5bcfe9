#pragma once

#include <QWidget>
#include <array>

#include "ui/AppContext.h"

class QLineEdit;

namespace trigtest {

class BackgroundStep;
struct RegistrationOutcome;

// The registration window; once opened it stays until the program ends.
class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(const AppContext& context, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void registerPressed();
    void showOutcome(const RegistrationOutcome& outcome);

    AppContext m_context;
    std::array<QLineEdit*, 4> m_fields{};
    std::array<QLineEdit*, 4> m_marks{};
    BackgroundStep* m_passwordHash;
};

}  // namespace trigtest
