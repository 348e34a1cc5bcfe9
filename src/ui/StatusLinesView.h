#pragma once

#include <QStringList>
#include <QWidget>

namespace trigtest {

// Status lines printed onto a window, one below the other from the top-left corner. Once
// they pass the widget's height the newest stay in view. Each line sits on a pale backing
// so it reads over a picture; mouse presses go through to what lies below.
class StatusLinesView : public QWidget {
    Q_OBJECT
public:
    explicit StatusLinesView(QWidget* parent = nullptr);

    const QStringList& lines() const { return m_lines; }
    void clear();
    void append(const QStringList& lines);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
};

}  // namespace trigtest
