#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <limits>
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

// A wait cursor while slow work runs: a step on a worker, plotting on the window thread.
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

inline QFont namedFont(const QString& family, double points, QFont::Weight weight = QFont::Normal,
                       bool italic = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

template <typename W>
W* placed(W* widget, const QString& name, QRect geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A caption too wide for its button wraps onto a second line instead of being cut off, and
// one that still does not fit (fonts larger than the forms were drawn for) is drawn a little
// smaller.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    static constexpr int captionFlags = Qt::AlignCenter | Qt::TextWordWrap;
    // Where the caption goes: inside the bevel, not only inside the style's contents margins.
    QRect captionArea() const;
    // The button's font, made smaller until the wrapped caption fits the area.
    QFont captionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// No button is a default button: Enter presses nothing.
inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* button = placed(new WrappingButton(text, parent), name, geometry);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Every text box of the program. Qt would stop at 32767 characters; the program never cuts
// what is typed or pasted.
inline QLineEdit* makeTextBox(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
    auto* box = placed(new QLineEdit(parent), name, geometry);
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setText(text);
    return box;
}

inline QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

inline QStringList toQt(const std::vector<std::string>& lines) {
    QStringList result;
    for (const auto& line : lines) result << QString::fromStdString(line);
    return result;
}

}  // namespace trigtest
