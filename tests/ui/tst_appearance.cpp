#include <QFont>
#include <QtTest>
#include <memory>

#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

namespace {

bool sameFace(const QFont& a, const QFont& b) {
    return a.family() == b.family() && qFuzzyCompare(a.pointSizeF(), b.pointSizeF()) &&
           a.weight() == b.weight() && a.italic() == b.italic();
}

}  // namespace

// The fonts loaded at start are the ones the windows use: a font left out is loaded while a
// student waits for the window to open.
class TestAppearance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpFonts(); }
    void everyFontOfAWindowIsLoadedAtStart_data();
    void everyFontOfAWindowIsLoadedAtStart();
};

void TestAppearance::everyFontOfAWindowIsLoadedAtStart_data() {
    QTest::addColumn<QString>("window");
    for (const char* name : {"Form1", "Form2", "Form3", "Form4"}) QTest::newRow(name) << name;
}

void TestAppearance::everyFontOfAWindowIsLoadedAtStart() {
    QFETCH(QString, window);
    TestEnvironment env;
    std::unique_ptr<QWidget> form;
    if (window == "Form1") form = std::make_unique<Form1>(env.context());
    if (window == "Form2") form = std::make_unique<Form2>(env.context());
    if (window == "Form3") form = std::make_unique<Form3>(env.context(), env.startAttempt(), "petrov");
    if (window == "Form4") form = std::make_unique<Form4>(env.context(), "petrov");
    QVERIFY(form);

    const QList<QFont> loaded = windowFonts();
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets << form.get();
    for (QWidget* widget : widgets) {
        // Menus and other pop-ups are windows of their own, in the desktop's font.
        if (widget->window() != form.get()) continue;
        const QFont font = widget->font();
        const bool found =
            std::any_of(loaded.begin(), loaded.end(), [&](const QFont& f) { return sameFace(f, font); });
        QVERIFY2(found, qPrintable(widget->objectName() + ": " + font.toString()));
    }
}

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
