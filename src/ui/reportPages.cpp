/*
 * A report is laid out on a paged device: the rich-text document first, then the tables on
 * landscape pages. Both page printers measure in screen pixels and scale the painter to the
 * device, using the factors from screenPage. They start on the current page and leave the device
 * on their last one, so printReportPages calls newPage() before each table. reportPdf runs the
 * same path into a buffer in memory.
 */
#include "ui/reportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "report/journal.h"

namespace trigtest {

namespace {

// Pages are laid out as on the screen and drawn scaled to the device: fonts measured for the
// device itself come out at the screen's size on some systems (wine's among them).
struct ScreenPage {
    QPointF scale;
    QRectF area;  // in the screen's pixels
};

// At 300 dpi with a 96 dpi screen font the scale is 3.125, so a paint width of 2125 device pixels
// is 680 screen pixels. The result holds for the device's present layout only and must be taken
// again after the orientation changes.
ScreenPage screenPage(const QPagedPaintDevice& device, const QFont& font) {
    const qreal screenDpi = QFontMetricsF(font).fontDpi();
    const QPointF scale(device.logicalDpiX() / screenDpi, device.logicalDpiY() / screenDpi);
    const QSizeF pixels(device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    return {scale, QRectF(0, 0, pixels.width() / scale.x(), pixels.height() / scale.y())};
}

}  // namespace

QFont printFont(const QFont& font) {
    QFont points(font);
    // A pixel is a 96th of an inch on the screens the window was laid out for.
    if (points.pointSizeF() <= 0 && points.pixelSize() > 0) points.setPointSizeF(points.pixelSize() * 72.0 / 96.0);
    return points;
}

void printDocumentPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& document) {
    const ScreenPage page = screenPage(device, document.defaultFont());
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    // The root frame has a margin by default, which would come on top of the page margins the
    // device already keeps.
    root.setMargin(0);
    document.rootFrame()->setFrameFormat(root);
    document.setPageSize(page.area.size());
    const qreal height = page.area.height();
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0) device.newPage();
        painter.save();
        painter.scale(page.scale.x(), page.scale.y());
        // The document is one tall strip, and this moves page i to the top of the paper. It comes
        // after scale(), so the offset is in screen pixels, as the clip below is.
        painter.translate(0, -height * i);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, height * i, page.area.width(), height);
        // Keeps unstyled text black on paper even when the application's palette has light text.
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void printTablePages(QPainter& painter, QPagedPaintDevice& device, const QFont& base, const QString& title,
                     const std::vector<CsvRow>& rows) {
    // The code below reads rows.front() as the header, so at least one row is required.
    if (rows.empty()) return;
    QFont font = printFont(base);
    const ScreenPage screen = screenPage(device, font);
    const QRectF page = screen.area;
    const std::size_t columns = rows.front().size();
    const qreal padding = 4;
    // Measured and drawn in the screen's pixels, which the painter's scale turns into the
    // device's: a font in points would be sized for the device and then scaled once more.
    const qreal screenDpi = QFontMetricsF(font).fontDpi();
    const auto inPixels = [screenDpi](QFont points, bool strong) {
        // 12 points on a 96 dpi screen become 16 pixels; at least 1, as Qt refuses a pixel size of
        // zero.
        points.setPixelSize(std::max(1, qRound(points.pointSizeF() * screenDpi / 72)));
        points.setBold(strong);
        return points;
    };
    std::vector<qreal> widths;
    QFont plainFont = inPixels(font, false);
    QFont bold = inPixels(font, true);
    // Measures the columns, and if they are too wide shrinks the font in proportion and measures
    // again: 10 pt with columns of 1500 on a page of 1000 goes to about 6.7 pt. One pass may not
    // do, because the padding does not shrink and pixel sizes are rounded. At 6 pt the widths are
    // taken as they are, even if they run past the page.
    for (;;) {
        plainFont = inPixels(font, false);
        bold = inPixels(font, true);
        const QFontMetricsF plain(plainFont);
        const QFontMetricsF strong(bold);
        widths.assign(columns, 0);
        for (std::size_t c = 0; c < columns; ++c)
            widths[c] = strong.horizontalAdvance(QString::fromStdString(rows.front()[c]));
        // The first rows tell how wide the columns run; the rest are cut to them.
        const std::size_t measured = std::min<std::size_t>(rows.size(), 500);
        for (std::size_t r = 1; r < measured; ++r) {
            for (std::size_t c = 0; c < columns && c < rows[r].size(); ++c)
                widths[c] = std::max(widths[c], plain.horizontalAdvance(QString::fromStdString(rows[r][c])));
        }
        qreal total = 0;
        // Widens the column itself by the padding on both sides, then adds the widened value to
        // the total.
        for (qreal& width : widths) total += width += 2 * padding;
        if (total <= page.width() || font.pointSizeF() <= 6) {
            // What is left over widens every column alike.
            if (total < page.width())
                for (qreal& width : widths) width += (page.width() - total) / static_cast<qreal>(columns);
            break;
        }
        font.setPointSizeF(std::max<qreal>(6, font.pointSizeF() * page.width() / total));
    }
    const qreal rowHeight = QFontMetricsF(plainFont).height() * 1.4;
    // Two rows of each page go to the title and the header: a height of 1000 with rows of 20
    // leaves 48 for the body.
    const int rowsPerPage = std::max(1, static_cast<int>(page.height() / rowHeight) - 2);
    const std::size_t bodyRows = rows.size() - 1;
    // Rounds up, so 100 body rows at 48 a page take 3 pages; a table with only a header still gets
    // one.
    const std::size_t pages = std::max<std::size_t>(1, (bodyRows + rowsPerPage - 1) / rowsPerPage);
    // Cuts the text by the painter's current font, so the caller must set bold or plain first. A
    // row shorter than the header leaves its last cells blank, and cells beyond the header's
    // columns are not drawn.
    const auto drawRow = [&](const CsvRow& row, qreal y) {
        const QFontMetricsF metrics(painter.font());
        qreal x = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[c], rowHeight);
            const QString text = c < row.size() ? QString::fromStdString(row[c]) : QString();
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(text, Qt::ElideRight, cell.width() - 2 * padding));
            x += widths[c];
        }
        painter.drawLine(QPointF(0, y + rowHeight), QPointF(x, y + rowHeight));
    };
    for (std::size_t p = 0; p < pages; ++p) {
        if (p > 0) device.newPage();
        painter.save();
        painter.scale(screen.scale.x(), screen.scale.y());
        // A pen of width 0 is cosmetic: the rules stay one device pixel thick whatever the scale.
        painter.setPen(QPen(Qt::black, 0));
        painter.setFont(bold);
        painter.drawText(QRectF(0, 0, page.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1 — страница %2 из %3").arg(title).arg(p + 1).arg(pages));
        drawRow(rows.front(), rowHeight);
        painter.setFont(plainFont);
        // Row 0 is the header, so with 48 rows a page the second page covers rows 49 to 96. The +
        // 2 below places the first of them under the title and the header.
        const std::size_t first = 1 + p * static_cast<std::size_t>(rowsPerPage);
        const std::size_t last = std::min(rows.size(), first + static_cast<std::size_t>(rowsPerPage));
        for (std::size_t r = first; r < last; ++r) drawRow(rows[r], rowHeight * static_cast<qreal>(r - first + 2));
        painter.restore();
    }
}

void printReportPages(QPagedPaintDevice& device, const ReportContent& content) {
    QTextDocument document;
    document.setDefaultFont(printFont(content.font));
    // Images are registered under their names before the HTML that refers to them is set, so they
    // are found when it is laid out.
    for (const auto& [name, image] : content.images) document.addResource(QTextDocument::ImageResource, name, image);
    document.setHtml(content.html);
    QPainter painter(&device);
    // The painter is inactive when the device could not be opened for drawing; nothing is printed
    // then.
    if (!painter.isActive()) return;
    printDocumentPages(painter, device, document);
    if (!content.snapshot) return;
    // Eleven and sixteen columns read best across the page's long side.
    device.setPageOrientation(QPageLayout::Landscape);
    // The journal first, then the item analysis, and the long results table last.
    if (!content.journalTitle.isEmpty()) {
        device.newPage();
        printTablePages(painter, device, content.font, content.journalTitle,
                        content.shownJournal.empty()
                            ? journalRows(journalOf(*content.snapshot, content.period, content.snapshot->classes,
                                                    content.className))
                            : content.shownJournal);
    }
    device.newPage();
    printTablePages(painter, device, content.font, content.itemsTitle,
                    content.shownItems.empty() ? itemRows(itemAnalysis(*content.snapshot, content.period))
                                               : content.shownItems);
    device.newPage();
    // withUnfinished matters only when the rows are worked out here; rows handed over as shown are
    // printed unchanged.
    printTablePages(painter, device, content.font, content.tableTitle,
                    content.shownResults.empty()
                        ? detailedResultRows(*content.snapshot, content.period, content.withUnfinished)
                        : content.shownResults);
}

QByteArray reportPdf(const ReportContent& content) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle("Результаты тестирования");
        printReportPages(pdf, content);
    }
    return bytes;
}

}  // namespace trigtest
