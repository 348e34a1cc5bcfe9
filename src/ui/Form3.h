#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "common/quizShape.h"
#include "lab/LabStore.h"
#include "plot/GraphPlotter.h"
#include "ui/AppContext.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace trigtest {

class BackgroundStep;
class PlotArea;
class SheetSurface;

// The test window: question sheet on the left, plotter on the right. Each window is one
// attempt, begun by the store before the window is made: it shows the variant the attempt
// drew and deletes itself when closed. It is always a window of its own, also when it has a
// parent to own it.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // `attempt` has begun (its variant drawn); `student` is who logged in before opening it:
    // the attempt is graded under that login.
    Form3(const AppContext& context, StartedAttempt attempt, std::string student, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSheet();
    void buildPlotter();
    void chainTabOrder();
    void showVariant();

    FunctionKind selectedKind() const;
    void plotClicked();
    void finishClicked();

    AppContext m_context;
    BackgroundStep* m_storeStep = nullptr;
    QScrollArea* m_scroll = nullptr;
    SheetSurface* m_sheet = nullptr;
    // The attempt itself: what the boxes show is only a view of it.
    StartedAttempt m_attempt;
    bool m_graded = false;
    std::string m_student;  // logged in in this run when the attempt began
    // Index 0 is Text1, the variant number; 1 to 24 are Text2 to Text25.
    std::array<QLineEdit*, 25> m_texts{};
    std::array<QCheckBox*, boxCount> m_checks{};
    QLineEdit* m_marker = nullptr;
    QPushButton* m_finish = nullptr;

    std::array<QRadioButton*, 3> m_options{};
    QLineEdit* m_coefA = nullptr;
    QLineEdit* m_coefB = nullptr;
    QLineEdit* m_coefC = nullptr;
    QLineEdit* m_coefD = nullptr;
    QPushButton* m_plotButton = nullptr;
    QPushButton* m_clearButton = nullptr;
    PlotArea* m_plot = nullptr;
};

}  // namespace trigtest
