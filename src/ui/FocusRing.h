#pragma once

#include <QPointer>
#include <QWidget>

namespace trigtest {

// A clear ring around whatever has the focus in one window, at every scale: Qt's own styles
// draw a faint outline around a check box's tiny box, nothing for a plain frame such as the
// plot area, and nothing at all until the first key press. The ring lies over the controls,
// lets every click through and changes no layout; it is cut to the parent's area where a
// control stands at its edge.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Watches the focus in window; the ring is a child of the window's widgets and dies with it.
    static FocusRing* attach(QWidget* window);

    // The widget the ring is drawn around now, if any.
    QWidget* target() const { return m_target; }
    // Logical pixels between the ring's outer edge and the widget; the ring's width.
    static constexpr int width = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusRing(QWidget* window);
    void follow(QWidget* focused);
    void place();

    QWidget* m_window;
    QPointer<QWidget> m_target;
};

}  // namespace trigtest
