#include "ui/reportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

namespace trigtest {

namespace {

QRectF pageArea(const QPagedPaintDevice& device) {
    return QRectF(QPointF(0, 0), QSizeF(device.pageLayout().paintRectPixels(device.logicalDpiX()).size()));
}

}  // namespace

void printDocumentPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& document) {
    const QRectF page = pageArea(device);
    document.documentLayout()->setPaintDevice(&device);
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setMargin(0);
    document.rootFrame()->setFrameFormat(root);
    document.setPageSize(page.size());
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0) device.newPage();
        painter.save();
        painter.translate(0, -page.height() * i);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page.height() * i, page.width(), page.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void printTablePages(QPainter& painter, QPagedPaintDevice& device, const QFont& base, const QString& title,
                     const std::vector<CsvRow>& rows) {
    if (rows.empty()) return;
    const QRectF page = pageArea(device);
    const std::size_t columns = rows.front().size();
    QFont font(base, &device);
    QFont bold(font);
    bold.setBold(true);
    const qreal padding = device.logicalDpiX() / 24.0;
    std::vector<qreal> widths;
    for (;;) {
        bold = font;
        bold.setBold(true);
        const QFontMetricsF plain(font, &device);
        const QFontMetricsF strong(bold, &device);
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
        for (qreal& width : widths) total += width += 2 * padding;
        if (total <= page.width() || font.pointSizeF() <= 6) {
            // What is left over widens every column alike.
            if (total < page.width())
                for (qreal& width : widths) width += (page.width() - total) / static_cast<qreal>(columns);
            break;
        }
        font.setPointSizeF(std::max<qreal>(6, font.pointSizeF() * page.width() / total));
    }
    const QFontMetricsF metrics(font, &device);
    const qreal rowHeight = metrics.height() * 1.4;
    const int rowsPerPage = std::max(1, static_cast<int>(page.height() / rowHeight) - 2);
    const std::size_t bodyRows = rows.size() - 1;
    const std::size_t pages = std::max<std::size_t>(1, (bodyRows + rowsPerPage - 1) / rowsPerPage);
    const auto drawRow = [&](const CsvRow& row, qreal y) {
        qreal x = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[c], rowHeight);
            const QString text = c < row.size() ? QString::fromStdString(row[c]) : QString();
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(painter.font(), &device).elidedText(text, Qt::ElideRight, cell.width() - 2 * padding));
            x += widths[c];
        }
        painter.drawLine(QPointF(0, y + rowHeight), QPointF(x, y + rowHeight));
    };
    painter.setPen(QPen(Qt::black, 0));
    for (std::size_t p = 0; p < pages; ++p) {
        if (p > 0) device.newPage();
        painter.setFont(bold);
        painter.drawText(QRectF(0, 0, page.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString("%1 — страница %2 из %3").arg(title).arg(p + 1).arg(pages));
        drawRow(rows.front(), rowHeight);
        painter.setFont(font);
        const std::size_t first = 1 + p * static_cast<std::size_t>(rowsPerPage);
        const std::size_t last = std::min(rows.size(), first + static_cast<std::size_t>(rowsPerPage));
        for (std::size_t r = first; r < last; ++r) drawRow(rows[r], rowHeight * static_cast<qreal>(r - first + 2));
    }
}

}  // namespace trigtest
