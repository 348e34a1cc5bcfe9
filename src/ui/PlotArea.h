#pragma once

#include <QFrame>
#include <QImage>
#include <QList>

#include "plot/GraphPlotter.h"
#include "ui/PlotCanvas.h"

class QLabel;

namespace trigtest {

// The test window's plot area (picGraph): shows the canvas inside its border and keeps the
// requests drawn since the last clear, so that a resize or a change of device pixel ratio
// redraws them sharp at the new size. The point under the pointer is read out in a label
// over the canvas.
class PlotArea : public QFrame {
    Q_OBJECT
public:
    explicit PlotArea(QWidget* parent = nullptr);

    // Draws the request over what is shown and remembers it.
    void plot(const PlotRequest& request);
    // Empties the canvas and forgets the requests.
    void clear();

    // The canvas covers the area inside the border, at device resolution.
    const QImage& canvas() const { return m_canvas.image(); }
    const QList<PlotRequest>& requests() const { return m_requests; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool canvasFits() const;
    void rebuildCanvas();
    void showCoordinates(QPointF pos);

    PlotCanvas m_canvas;
    QList<PlotRequest> m_requests;
    QLabel* m_coordinates = nullptr;
};

}  // namespace trigtest
