#pragma once

#include <QImage>
#include <QLabel>
#include <functional>

namespace trigtest {

// A picture painted in code (artwork.h), shown at the device pixel ratio of the window's
// screen: sharp at every scale, and painted again when the window moves to a screen of
// another scale.
class PictureBox : public QLabel {
    Q_OBJECT
public:
    using Painter = std::function<QImage(qreal devicePixelRatio)>;
    explicit PictureBox(Painter paint, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void repaintPicture();

    Painter m_paint;
};

}  // namespace trigtest
