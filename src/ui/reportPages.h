#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "report/csv.h"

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

}  // namespace trigtest
