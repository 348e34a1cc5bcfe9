#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

QAccessibleInterface* programFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(PlotArea::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new PlotAreaAccessible(static_cast<QWidget*>(object));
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
