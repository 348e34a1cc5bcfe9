#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <memory>

#include "ui/PlotArea.h"

namespace trigtest {

namespace {

// A QFrame is reported as a border, which readers skip; the plot area is a picture.
class PlotAreaAccessible : public QAccessibleWidget {
public:
    explicit PlotAreaAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
};

// Qt 6.4's line edit interface never returns from asking for the word or sentence at the end
// of the text, where the caret stands after typing: a reader asking froze the program. This
// one answers with the last word there, and is otherwise what Qt's is.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override {
        if (which != QAccessible::Value) return QAccessibleWidget::text(which);
        if (!masked()) return edit()->text();
        if (edit()->echoMode() == QLineEdit::NoEcho) return QString();
        return QString(edit()->text().size(), QLatin1Char('*'));
    }
    void setText(QAccessible::Text which, const QString& text) override {
        if (which != QAccessible::Value || edit()->isReadOnly()) return QAccessibleWidget::setText(which, text);
        edit()->setText(text);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit()->isReadOnly()) state.readOnly = true;
        else state.editable = true;
        if (masked()) state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + static_cast<int>(edit()->selectedText().size());
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) edit()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        if (masked() || start > end) return QString();
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (masked()) return none(start, end);
        return QAccessibleTextInterface::textBeforeOffset(caretFor(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (masked()) return none(start, end);
        return QAccessibleTextInterface::textAfterOffset(caretFor(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        if (masked()) return none(start, end);
        offset = caretFor(offset);
        // At the very end, the word or sentence that ends there.
        const bool piece = type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary;
        if (piece && offset == characterCount() && offset > 0) --offset;
        return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
    }

    QRect characterRect(int offset) const override {
        // Measured from the caret, which Qt places on screen with the box's scrolling.
        const QString shown = edit()->displayText();
        const QFontMetrics metrics(edit()->font());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int caretAt = edit()->cursorPosition();
        // Qt's caret rectangle stands a few pixels either side of the caret line.
        const int x = caret.left() + caret.width() / 2 + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(caretAt));
        const int width = offset < shown.size() ? metrics.horizontalAdvance(shown.at(offset)) : 1;
        return QRect(edit()->mapToGlobal(QPoint(x, caret.top())), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    // One run without attributes over the whole text. Qt's own reports an empty run at each
    // offset, and Orca, piecing the line together from the runs, lost the last character.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    void deleteText(int start, int end) override {
        if (edit()->isReadOnly()) return;
        edit()->setSelection(start, end - start);
        edit()->del();
    }
    void insertText(int offset, const QString& text) override {
        if (edit()->isReadOnly()) return;
        edit()->setCursorPosition(offset);
        edit()->insert(text);
    }
    void replaceText(int start, int end, const QString& text) override {
        if (edit()->isReadOnly()) return;
        edit()->setSelection(start, end - start);
        edit()->insert(text);
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    bool masked() const { return edit()->echoMode() != QLineEdit::Normal; }
    // -2 asks at the caret, -1 at the end.
    int caretFor(int offset) const {
        if (offset == -2) return cursorPosition();
        if (offset == -1) return characterCount();
        return offset;
    }
    static QString none(int* start, int* end) {
        *start = *end = -1;
        return QString();
    }
};

QAccessibleInterface* programFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String(PlotArea::staticMetaObject.className()))
        return new PlotAreaAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("QLineEdit")) return new LineEditAccessible(static_cast<QLineEdit*>(object));
    return nullptr;
}

QAccessible::UpdateHandler nextHandler = nullptr;

void maskPasswords(QAccessibleEvent* event);

// Without a handler of its own, Qt hands events to the platform's bridge (AT-SPI, UI Automation).
void forward(QAccessibleEvent* event) {
    if (nextHandler) return nextHandler(event);
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskPasswords);
}

void maskPasswords(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (!isPasswordBox(object)) return forward(event);
    const auto* box = static_cast<QLineEdit*>(object);
    // The box shows nothing: nothing about its text is said either.
    const bool silent = box->echoMode() == QLineEdit::NoEcho;
    switch (event->type()) {
        case QAccessible::TextInserted: {
            const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            if (silent) return;
            QAccessibleTextInsertEvent masked(object, inserted->changePosition(),
                                              maskedLike(box, inserted->textInserted().size()));
            return forward(&masked);
        }
        case QAccessible::TextRemoved: {
            const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
            if (silent) return;
            QAccessibleTextRemoveEvent masked(object, removed->changePosition(),
                                              maskedLike(box, removed->textRemoved().size()));
            return forward(&masked);
        }
        case QAccessible::TextUpdated: {
            const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
            if (silent) return;
            QAccessibleTextUpdateEvent masked(object, updated->changePosition(),
                                              maskedLike(box, updated->textRemoved().size()),
                                              maskedLike(box, updated->textInserted().size()));
            return forward(&masked);
        }
        case QAccessible::ValueChanged:
            // A value event would carry the text too; the box's masked value is read on demand.
            return;
        default:
            return forward(event);
    }
}

}  // namespace

bool isPasswordBox(const QObject* object) {
    const auto* box = qobject_cast<const QLineEdit*>(object);
    return box && box->echoMode() != QLineEdit::Normal;
}

QString maskedLike(const QLineEdit* box, qsizetype length) {
    const QChar mask(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box));
    return QString(length, mask);
}

void installAccessibility() {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&programFactory);
        return true;
    }();
    (void)factoryInstalled;
    // Put back on top whenever someone else installed a handler since: that one then gets the
    // masked events.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&maskPasswords);
    if (previous != &maskPasswords) nextHandler = previous;
}

}  // namespace trigtest
