#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <string_view>
#include <utility>

#include "plot/GraphPlotter.h"
#include "report/saveFile.h"
#include "ui/NoticePresenter.h"
#include "ui/PlotCanvas.h"

class QLabel;
class QMenu;

namespace trigtest {

// The test window's plot area (picGraph): shows the canvas inside its border and keeps the
// requests drawn since the last clear, so that a resize or a change of device pixel ratio
// redraws them sharp at the new size. The point under the pointer is read out in a label
// over the canvas; a context menu copies or saves the picture.
class PlotArea : public QFrame {
    Q_OBJECT
public:
    // The file to save the picture to, or an empty string when the student cancels.
    using SavePathChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;
    // Writes the picture's bytes as the file at the path: refused among the program's own files.
    using PictureSaver = std::function<SaveResult(const QString& path, std::string_view bytes)>;

    explicit PlotArea(QWidget* parent = nullptr);

    // Draws the request over what is shown and remembers it.
    void plot(const PlotRequest& request);
    // Empties the canvas and forgets the requests.
    void clear();

    // The canvas covers the area inside the border, at device resolution.
    const QImage& canvas() const { return m_canvas.image(); }
    const QList<PlotRequest>& requests() const { return m_requests; }

    // Failed saves are presented here; a message box until told otherwise.
    void setNoticePresenter(NoticePresenter* presenter);
    // A save dialog until told otherwise.
    void setSavePathChooser(SavePathChooser chooser);
    // Saved as any document, with no place refused, until told otherwise.
    void setPictureSaver(PictureSaver saver);

    void copyImage() const;
    void saveImage();

signals:
    // A curve was drawn or the area cleared.
    void drawingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool canvasFits() const;
    void rebuildCanvas();
    void showCoordinates(QPointF pos);
    void showMenu(QPoint pos);

    PlotCanvas m_canvas;
    QList<PlotRequest> m_requests;
    QLabel* m_coordinates = nullptr;
    QMenu* m_menu = nullptr;
    MessageBoxPresenter m_messageBoxPresenter;
    NoticePresenter* m_presenter = &m_messageBoxPresenter;
    SavePathChooser m_choosePath;
    PictureSaver m_save;
};

}  // namespace trigtest
