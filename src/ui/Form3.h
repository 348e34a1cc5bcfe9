#pragma once

#include <QWidget>
#include <array>
#include <string>

#include "plot/GraphPlotter.h"
#include "ui/AppContext.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trigtest {

class BackgroundStep;
class PlotArea;

// The test window: question sheet on the left, plotter on the right. Each window is one
// attempt: it draws its variant when made and deletes itself when closed. It is always a
// window of its own, also when it has a parent to own it.
class Form3 : public QWidget {
    Q_OBJECT
public:
    // `student` is who logged in before opening it: the attempt is graded under that login.
    Form3(const AppContext& context, std::string student, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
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
    // The attempt itself: what the boxes show is only a view of it.
    int m_variantNumber = 1;
    bool m_graded = false;
    std::string m_student;  // logged in in this run when the attempt began
    // Index 0 is Text1, the variant number; 1 to 24 are Text2 to Text25.
    std::array<QLineEdit*, 25> m_texts{};
    std::array<QCheckBox*, 21> m_checks{};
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
