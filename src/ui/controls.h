#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

#include "ui/windowGeometry.h"

namespace trigtest {

// The frame of the login, registration and menu windows: a caption, no window buttons.
inline constexpr Qt::WindowFlags fixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// These windows have no close box; Alt+F4 and the like are refused too. The program itself
// still closes them with close(), which is not spontaneous.
inline void refuseWindowSystemClose(QCloseEvent* event) {
    if (event->spontaneous()) event->ignore();
}

// A wait cursor while a handler works on the window thread (password hashing, plotting).
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The font every window starts with, as the forms were drawn.
inline QFont formFont() {
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    return font;
}

inline QFont namedFont(const char* family, double points, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

template <typename W>
W* placed(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(twipsRect(left, top, width, height));
    return widget;
}

// No button is a default button: Enter presses nothing.
inline QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int left, int top,
                               int width, int height) {
    auto* button = placed(new QPushButton(text, parent), name, left, top, width, height);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

inline QLineEdit* makeTextBox(QWidget* parent, const char* name, const QString& text, int left, int top,
                              int width, int height) {
    return placed(new QLineEdit(text, parent), name, left, top, width, height);
}

inline QStringList toQt(const std::vector<std::string>& lines) {
    QStringList result;
    for (const auto& line : lines) result << QString::fromStdString(line);
    return result;
}

}  // namespace trigtest
