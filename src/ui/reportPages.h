#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/csv.h"
#include "report/exportReport.h"

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace trigtest {

// The font in points: a font sized in pixels (as some systems' default is) would come out a
// few device pixels tall on a 300 dpi page.
QFont printFont(const QFont& font);

// The document on the device's pages from the current one on, laid out for that device so its
// fonts and pictures have their size there.
void printDocumentPages(QPainter& painter, QPagedPaintDevice& device, QTextDocument& document);

// A table (header first) on as many pages as it takes from the current one on, its header and
// the title with the page's number on top of each, in a font small enough for every column to
// fit the page's width (down to 6 pt); a cell wider than its column is cut with "…". Rows are
// drawn one by one: a hundred thousand are too many for a text document.
void printTablePages(QPainter& painter, QPagedPaintDevice& device, const QFont& base, const QString& title,
                     const std::vector<CsvRow>& rows);

// A printed report as the window hands it over: all it shows, taken on the window thread, so
// that its pages can be made anywhere (a PDF on a worker).
struct ReportContent {
    QFont font;
    QString html;  // the totals, the charts (images by name) and the summary
    std::vector<std::pair<QUrl, QImage>> images;
    QString itemsTitle;
    QString tableTitle;
    std::shared_ptr<const ReportSnapshot> snapshot;  // for the item analysis and the full results table; none before a read
    Period period;
    bool withUnfinished = false;  // the results table with the attempts never finished
    // The item analysis and the results as the window shows them (header first), printed in
    // place of the period's whole tables when not empty.
    std::vector<CsvRow> shownItems;
    std::vector<CsvRow> shownResults;
    std::optional<std::string> className;  // the class the snapshot holds; every student for none
    QString journalTitle;                  // the journal's pages; none without a title
    std::vector<CsvRow> shownJournal;      // the journal as shown, in place of the period's when not empty
};

// The report's pages: the document, then the item analysis and the results table of the period
// on landscape pages.
void printReportPages(QPagedPaintDevice& device, const ReportContent& content);

// The report as a PDF file's bytes: A4, 300 dpi, margins of 15 mm.
QByteArray reportPdf(const ReportContent& content);

}  // namespace trigtest
