#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/AppContext.h"

namespace trigtest {

class BackgroundStep;
class Form3;
class LinesBox;

// The main menu, open from the first successful login to the end of the program.
class Form4 : public QWidget {
    Q_OBJECT
public:
    explicit Form4(const AppContext& context, QWidget* parent = nullptr);

    Form3* testWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void openTest();
    void showHistory();
    void exitPressed();

    AppContext m_context;
    BackgroundStep* m_storeStep = nullptr;
    LinesBox* m_status;
    // A window of its own, owned by the menu; cleared when it closes and deletes itself.
    QPointer<Form3> m_test;
};

}  // namespace trigtest
