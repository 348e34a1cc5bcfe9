/*
 * Shows graphs drawn into an off-screen canvas, from which paintEvent() copies the part to be
 * repainted. Each request is also added to m_requests, because a canvas rebuilt for a new size or
 * pixel ratio has to have its graphs drawn again. canvasFits() tells the plot, paint, resize and
 * screen handlers whether that rebuild is due. A child label gives the coordinates under the
 * pointer, and a menu opened by mouse or keyboard copies the picture or saves it as PNG through a
 * replaceable path chooser and saver.
 */
#include "ui/PlotArea.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStandardPaths>
#include <cmath>
#include <optional>
#include <utility>

#include "common/utf8Path.h"
#include "store/platform/fileSystem.h"
#include "ui/plotCoordinates.h"

namespace trigtest {

namespace {

// The label's distance from the canvas's edges.
constexpr int labelMargin = 4;

// Blocks until the dialog closes. An empty string means that nothing was chosen, and saveImage()
// then stops without a notice.
QString askForSavePath(QWidget* parent, const QString& suggestedPath) {
    QFileDialog dialog(parent, QStringLiteral("Сохранить изображение"));
    dialog.setObjectName(QStringLiteral("dlgSaveImage"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Изображения PNG (*.png)"));
    // A name typed without a suffix gets this one: "график" becomes "график.png".
    dialog.setDefaultSuffix(QStringLiteral("png"));
    const QFileInfo suggested(suggestedPath);
    dialog.setDirectory(suggested.absolutePath());
    dialog.selectFile(suggested.fileName());
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

// The document save every export uses: the folder held open, a temporary renamed over the
// target, a failed save leaving any old file whole.
SaveResult saveAnywhere(const QString& path, std::string_view bytes) {
    // An error that tests false means success; otherwise its reason ends up in the notice that
    // savePng() builds.
    const platform::FsError error = platform::saveDocument(pathFromUtf8(path.toStdString()), bytes, {});
    if (!error) return {};
    return {SaveResult::Status::Failed, error.reason};
}

// Returns nothing on success and the notice to show on failure. The picture is encoded in memory
// first, so a failed encoding never reaches the saver or the disk.
std::optional<Notice> savePng(const QImage& image, const QString& path, const PlotArea::PictureSaver& save) {
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray png;
    QBuffer buffer(&png);
    // This starting value is the result reported when the buffer or the encoder fails, as `save`
    // is not called then.
    SaveResult result{SaveResult::Status::Failed, "не удалось подготовить изображение"};
    if (buffer.open(QIODevice::WriteOnly) && QImageWriter(&buffer, "png").write(image))
        result = save(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    switch (result.status) {
        case SaveResult::Status::Saved:
            return std::nullopt;
        // Only a replaced saver can give this status: saveAnywhere() returns Failed for every
        // error.
        case SaveResult::Status::IntoStore:
            return Notice{QStringLiteral("Не удалось сохранить изображение в файл «%1»: изображение нельзя "
                                         "сохранить в папку с файлами программы, выберите другую папку.")
                              .arg(shown)
                              .toStdString(),
                          "Ошибка сохранения"};
        case SaveResult::Status::Failed:
            break;
    }
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" inside
    // the path is left as text.
    return Notice{QStringLiteral("Не удалось сохранить изображение в файл «%1»: %2.")
                      .arg(shown, QString::fromStdString(result.reason))
                      .toStdString(),
                  "Ошибка сохранения"};
}

}  // namespace

PlotArea::PlotArea(QWidget* parent)
    : QFrame(parent), m_canvas(font()), m_choosePath(askForSavePath), m_save(saveAnywhere) {
    setObjectName(QStringLiteral("picGraph"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // The test window opens with the focus here and tabs through it.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the coordinates would
    // not show on a plain hover.
    setMouseTracking(true);

    // A child over the canvas, not drawn into it: the picture stays what the plotter drew.
    m_coordinates = new QLabel(this);
    m_coordinates->setObjectName(QStringLiteral("lblCoordinates"));
    m_coordinates->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_coordinates->setMargin(2);
    m_coordinates->setAutoFillBackground(true);
    QPalette palette = m_coordinates->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    m_coordinates->setPalette(palette);
    // The pointer stays over the area when it passes over the label.
    m_coordinates->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_coordinates->hide();

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnuPicture"));
    QAction* copy = m_menu->addAction(QStringLiteral("Копировать изображение"));
    copy->setObjectName(QStringLiteral("mnuCopyImage"));
    connect(copy, &QAction::triggered, this, [this] { copyImage(); });
    QAction* save = m_menu->addAction(QStringLiteral("Сохранить изображение…"));
    save->setObjectName(QStringLiteral("mnuSaveImage"));
    connect(save, &QAction::triggered, this, [this] { saveImage(); });

    // Comes after the frame is set, because the canvas takes its size from contentsRect(), which
    // the frame narrows.
    rebuildCanvas();
}

void PlotArea::plot(const PlotRequest& request) {
    // A hidden widget hears of its new size only when shown.
    if (!canvasFits()) rebuildCanvas();
    // Added only after the rebuild check: a rebuild draws all of m_requests, so a request added
    // earlier would be drawn there and once more below.
    m_requests.append(request);
    plotGraph(request, m_canvas);
    update();
    emit drawingChanged();
}

void PlotArea::clear() {
    // The requests go along with the drawing, or the next rebuild would bring the graphs back.
    m_requests.clear();
    m_canvas.clear();
    update();
    emit drawingChanged();
}

// Null brings back the built-in message box. The pointer is kept as given, so a presenter passed
// in must outlive its use here.
void PlotArea::setNoticePresenter(NoticePresenter* presenter) {
    m_presenter = presenter ? presenter : &m_messageBoxPresenter;
}

// An empty function restores the default, so saveImage() can call the chooser without a check;
// setPictureSaver() does the same for the saver.
void PlotArea::setSavePathChooser(SavePathChooser chooser) {
    m_choosePath = chooser ? std::move(chooser) : SavePathChooser(askForSavePath);
}

void PlotArea::setPictureSaver(PictureSaver saver) {
    m_save = saver ? std::move(saver) : PictureSaver(saveAnywhere);
}

void PlotArea::copyImage() const { QGuiApplication::clipboard()->setImage(canvas()); }

void PlotArea::saveImage() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = m_choosePath(this, QDir(pictures).filePath(QStringLiteral("график.png")));
    if (path.isEmpty()) return;
    if (const std::optional<Notice> notice = savePng(canvas(), path, m_save))
        m_presenter->present(*notice, this);
}

void PlotArea::paintEvent(QPaintEvent* event) {
    // Before Qt 6.6 a change of device pixel ratio on the same screen sends no event.
    if (!canvasFits()) rebuildCanvas();

    QPainter painter(this);
    const QRect contents = contentsRect();
    const QRect dirty = event->rect() & contents;
    const QImage& image = m_canvas.image();
    if (!dirty.isEmpty() && !image.isNull()) {
        const qreal dpr = image.devicePixelRatio();
        // The source is in the image's own pixels. At a ratio of 1.5, a dirty rectangle 10 right
        // of and 20 below the contents' corner, 100 by 40 in size, is read from (15, 30) at 150 by
        // 60.
        const QRectF source(QPointF(dirty.topLeft() - contents.topLeft()) * dpr, QSizeF(dirty.size()) * dpr);
        painter.drawImage(QRectF(dirty), image, source);
    }
    // A repaint that lies wholly inside the contents leaves the frame alone.
    if (!contents.contains(event->rect())) drawFrame(&painter);
}

void PlotArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!canvasFits()) rebuildCanvas();
}

bool PlotArea::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ScreenChangeInternal:
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        case QEvent::DevicePixelRatioChange:
#endif
            if (!canvasFits()) rebuildCanvas();
            break;
        default:
            break;
    }
    return QFrame::event(event);
}

void PlotArea::mouseMoveEvent(QMouseEvent* event) {
    showCoordinates(event->position());
    QFrame::mouseMoveEvent(event);
}

void PlotArea::leaveEvent(QEvent* event) {
    m_coordinates->hide();
    QFrame::leaveEvent(event);
}

void PlotArea::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for from the keyboard has no pointer position to open at, so it opens at the
    // centre.
    showMenu(event->reason() == QContextMenuEvent::Mouse ? event->pos() : contentsRect().center());
    event->accept();
}

void PlotArea::keyPressEvent(QKeyEvent* event) {
    // Not every platform turns these keys into a context menu event.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    // Other keys, and these two with different modifiers, get the frame's usual handling.
    if (!menuKey && !shiftF10) return QFrame::keyPressEvent(event);
    showMenu(contentsRect().center());
    event->accept();
}

bool PlotArea::canvasFits() const { return m_canvas.fits(contentsRect().size(), devicePixelRatioF()); }

// Draws the requests again in their order, so later graphs still lie over earlier ones.
// drawingChanged() is not emitted, as the set of graphs is the same.
void PlotArea::rebuildCanvas() {
    m_canvas.resize(contentsRect().size(), devicePixelRatioF(), QSize(logicalDpiX(), logicalDpiY()));
    for (const PlotRequest& request : std::as_const(m_requests)) plotGraph(request, m_canvas);
    update();
}

void PlotArea::showCoordinates(QPointF pos) {
    const QRect contents = contentsRect();
    // Rounds down rather than towards zero: -0.4 becomes -1, outside the area, where a bare cast
    // would give 0.
    const QPoint pixel(static_cast<int>(std::floor(pos.x())), static_cast<int>(std::floor(pos.y())));
    const QImage& image = m_canvas.image();
    if (image.isNull() || !contents.contains(pixel)) {
        m_coordinates->hide();
        return;
    }
    // The position is passed in logical pixels from the contents' corner, the image size in device
    // pixels; the ratio links the two.
    m_coordinates->setText(
        coordinatesText(pos - QPointF(contents.topLeft()), image.size(), image.devicePixelRatio()));
    // The label takes its new text's size before it is placed, since the rectangle below is built
    // from that size.
    m_coordinates->adjustSize();
    // In the top-left corner, or the top-right one while the pointer is near the first.
    QRect place(contents.topLeft() + QPoint(labelMargin, labelMargin), m_coordinates->size());
    // With contents starting at (2, 2) and a label of 80 by 20, the label covers (6, 6) to (85,
    // 25) and the tested zone (2, 2) to (89, 29): a pointer at x = 89 in that zone sends it right,
    // one at x = 90 does not.
    if (place.adjusted(-labelMargin, -labelMargin, labelMargin, labelMargin).contains(pixel)) {
        place.moveTopRight(contents.topRight() + QPoint(-labelMargin, labelMargin));
    }
    m_coordinates->move(place.topLeft());
    m_coordinates->show();
}

void PlotArea::showMenu(QPoint pos) {
    // A platform may send both the key and a context menu event for it.
    if (m_menu->isVisible()) return;
    // popup() returns at once with the menu open, so a second event for the same key press meets
    // the check above.
    m_menu->popup(mapToGlobal(pos));
}

}  // namespace trigtest
