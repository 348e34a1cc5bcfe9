#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "common/spokenForm.h"
#include "plot/GraphPlotter.h"
#include "quiz/VariantBank.h"
#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/NoticePresenter.h"
#include "ui/PlotArea.h"
#include "ui/StatusLinesView.h"

using namespace trigtest;
using namespace trigtest::test;

Q_DECLARE_METATYPE(trigtest::Notice)

namespace {

// What a screen reader gets for a widget, through the same interface the AT-SPI bridge and
// UI Automation use.
QString accessibleText(QObject* object, QAccessible::Text which) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(which) : QString();
}
QString nameOf(QObject* object) { return accessibleText(object, QAccessible::Name); }
QString descriptionOf(QObject* object) { return accessibleText(object, QAccessible::Description); }

QString spoken(const std::string& shown) { return QString::fromStdString(spokenForm(shown)); }

// A П that is not part of a word stands for π, which speech would read as "пэ".
bool hasPiLetter(const QString& text) {
    static const QRegularExpression letter(QStringLiteral("(?<!\\p{L})П(?!\\p{L})"));
    return letter.match(text).hasMatch();
}

// The nearest text box right of the widget on its row.
QString textBeside(QWidget* widget) {
    QLineEdit* nearest = nullptr;
    for (QLineEdit* box : widget->parentWidget()->findChildren<QLineEdit*>()) {
        const QRect place = box->geometry();
        if (place.top() != widget->geometry().top() || place.left() <= widget->geometry().left()) continue;
        if (!nearest || place.left() < nearest->geometry().left()) nearest = box;
    }
    return nearest ? nearest->text() : QString();
}

float uniformFor(int variantNumber) {
    return (static_cast<float>(variantNumber) - 0.5f) / static_cast<float>(variantCount);
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        m_window.reset();
        m_env.reset();
    }

    void everyControlSaysWhatItIs_data();
    void everyControlSaysWhatItIs();
    void registrationBoxesFollowTheirLabels();
    void answersSayTheirOptions_data();
    void answersSayTheirOptions();
    void plotAreaSaysWhatItShows();
    void markerSaysWhetherGraded();
    void statusLinesAreRead();
    void noticeBoxCarriesItsText_data();
    void noticeBoxCarriesItsText();

private:
    void open(const QString& window, int variantNumber = 1);
    template <typename T = QWidget>
    T* child(const QString& name) {
        T* widget = m_window->findChild<T*>(name);
        if (!widget) qFatal("no child %s", qPrintable(name));
        return widget;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
};

void TestAccessibility::open(const QString& window, int variantNumber) {
    AppContext context = m_env->context();
    context.uniform = [variantNumber] { return uniformFor(variantNumber); };
    if (window == "Form1") m_window = std::make_unique<Form1>(context);
    if (window == "Form2") m_window = std::make_unique<Form2>(context);
    if (window == "Form3") m_window = std::make_unique<Form3>(context, "petrov");
    if (window == "Form4") m_window = std::make_unique<Form4>(context, "petrov");
    QVERIFY2(m_window, qPrintable("unknown window " + window));
    // The test window deletes itself when closed; here the test owns it.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The test window's buttons wait for the store step that reads who is logged in.
    if (window == "Form3")
        QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(QStringLiteral("Command2"))->isEnabled(), 20000);
}

void TestAccessibility::everyControlSaysWhatItIs_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("variantNumber");
    QTest::newRow("login") << "Form1" << 1;
    QTest::newRow("registration") << "Form2" << 1;
    QTest::newRow("menu") << "Form4" << 1;
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("test, variant %d", n) << "Form3" << n;
}

// Every text box, check box, option button and button, and whatever else Tab reaches, has a
// name of its own in the window: two controls that say the same cannot be told apart.
void TestAccessibility::everyControlSaysWhatItIs() {
    QFETCH(QString, window);
    QFETCH(int, variantNumber);
    open(window, variantNumber);
    QHash<QString, QString> controlByName;
    int controls = 0;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                               (widget->focusPolicy() & Qt::TabFocus);
        if (!isControl || !widget->isVisibleTo(m_window.get())) continue;
        ++controls;
        const QString name = nameOf(widget).simplified();
        QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName() + " has no name"));
        QVERIFY2(!hasPiLetter(name + QLatin1Char('\n') + descriptionOf(widget)),
                 qPrintable(widget->objectName() + ": " + name));
        QVERIFY2(!controlByName.contains(name), qPrintable(widget->objectName() + " and " +
                                                           controlByName.value(name) + " both say " + name));
        controlByName.insert(name, widget->objectName());
    }
    QVERIFY(controls > 0);
}

void TestAccessibility::registrationBoxesFollowTheirLabels() {
    open(QStringLiteral("Form2"));
    for (int i = 1; i <= 4; ++i) {
        const QString label = child<QLabel>(QStringLiteral("Label%1").arg(i))->text();
        QWidget* field = child(QStringLiteral("t%1").arg(i));
        QCOMPARE(nameOf(field), label);
        QVERIFY2(nameOf(child(QStringLiteral("xt%1").arg(i))).contains(label, Qt::CaseInsensitive),
                 qPrintable(label));
        // Reported as the box's label, so a reader can go from one to the other.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        const auto labels = iface->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.constFirst().first->object()->objectName(), QStringLiteral("Label%1").arg(i));
    }
}

void TestAccessibility::answersSayTheirOptions_data() {
    QTest::addColumn<int>("variantNumber");
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("variant %d", n) << n;
}

// Each answer box says its question and its option's text as speech should read it, and
// is described by its question, interval included.
void TestAccessibility::answersSayTheirOptions() {
    QFETCH(int, variantNumber);
    open(QStringLiteral("Form3"), variantNumber);
    const Variant& shown = variant(variantNumber);
    for (int question = 2; question <= questionCount; ++question) {
        const QString asked = spoken(questionCaption(question));
        for (int option = 1; option <= 3; ++option) {
            QWidget* box = child(QStringLiteral("Check%1").arg(AnswerSheet::checkNoFor(question, option)));
            const QString name = nameOf(box);
            const QString text = spoken(shown.field(Variant::optionTextNo(question, option)));
            // The same text a sighted student reads in the box beside it.
            QCOMPARE(spoken(textBeside(box).toStdString()), text);
            QVERIFY2(name.endsWith(": " + text), qPrintable(name + " / " + text));
            QVERIFY2(name.contains(QString::number(question)), qPrintable(name));
            QVERIFY2(descriptionOf(box).startsWith(asked), qPrintable(descriptionOf(box)));
            if (const int intervalNo = Variant::intervalTextNo(question)) {
                QVERIFY2(descriptionOf(box).endsWith(spoken(shown.field(intervalNo))),
                         qPrintable(descriptionOf(box)));
            }
        }
    }
    QVERIFY(nameOf(child(QStringLiteral("Text1"))).endsWith(QString::number(variantNumber)));
    QVERIFY(nameOf(child(QStringLiteral("Text2"))).endsWith(spoken(shown.field(2))));
    // What the boxes show is left as it is.
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text3"))->text(), QString::fromStdString(shown.field(3)));
}

void TestAccessibility::plotAreaSaysWhatItShows() {
    open(QStringLiteral("Form3"));
    PlotArea* plot = child<PlotArea>(QStringLiteral("picGraph"));
    const QString empty = descriptionOf(plot);
    QVERIFY(!empty.isEmpty());

    child<QRadioButton>(QStringLiteral("Option2"))->setChecked(true);
    typeInto(child<QLineEdit>(QStringLiteral("txt5")), QStringLiteral("-3"));
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("cmd1")), Qt::LeftButton);
    const QString cosine = descriptionOf(plot);
    QVERIFY(cosine != empty);
    // The kind as the option button says it, the coefficient and the axes' marks as spoken.
    QVERIFY2(cosine.contains(nameOf(child(QStringLiteral("Option2"))), Qt::CaseInsensitive),
             qPrintable(cosine));
    QVERIFY2(cosine.contains(spoken("-3")), qPrintable(cosine));
    QVERIFY2(cosine.contains(spoken(std::string(xTickLabel(1)))), qPrintable(cosine));
    QVERIFY2(!hasPiLetter(cosine), qPrintable(cosine));

    // A second curve: the description follows the last one drawn.
    child<QRadioButton>(QStringLiteral("Option3"))->setChecked(true);
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("cmd1")), Qt::LeftButton);
    const QString tangent = descriptionOf(plot);
    QVERIFY2(tangent.contains(nameOf(child(QStringLiteral("Option3"))), Qt::CaseInsensitive),
             qPrintable(tangent));
    QVERIFY2(!tangent.contains(nameOf(child(QStringLiteral("Option2"))), Qt::CaseInsensitive),
             qPrintable(tangent));

    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("Comman3(0)")), Qt::LeftButton);
    QCOMPARE(descriptionOf(plot), empty);
}

void TestAccessibility::markerSaysWhetherGraded() {
    m_env->store().replaceFile("fam.erm", {StoreValue{"petrov"}});
    open(QStringLiteral("Form3"));
    QWidget* marker = child(QStringLiteral("t260"));
    const QString before = nameOf(marker);
    // The finish is a store step on the store's worker.
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("Command2")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!child<QLineEdit>(QStringLiteral("t260"))->text().isEmpty(), 20000);
    QVERIFY(!nameOf(marker).isEmpty());
    QVERIFY(nameOf(marker) != before);
}

// The login window paints its status lines; a reader gets them as the view's description.
void TestAccessibility::statusLinesAreRead() {
    open(QStringLiteral("Form1"));
    typeInto(child<QLineEdit>(QStringLiteral("txt1")), QStringLiteral("nobody"));
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("d1")), Qt::LeftButton);
    auto* status = child<StatusLinesView>(QStringLiteral("statusLines"));
    QTRY_VERIFY_WITH_TIMEOUT(!status->lines().isEmpty(), 20000);
    QCOMPARE(descriptionOf(status), status->lines().join('\n'));
}

void TestAccessibility::noticeBoxCarriesItsText_data() {
    QTest::addColumn<Notice>("notice");
    QTest::newRow("one line") << Notice{"Вы зарегистрированы. Запустите программу снова.", "Регистрация"};
    QTest::newRow("two lines, OK and Cancel")
        << Notice{"Оценки: 5, 4\nИстория показана.", "История", Notice::Buttons::OkCancel};
    QTest::newRow("blanks kept") << Notice{"Вы  сделали  правильно 8", "Конец  тестирования"};
}

void TestAccessibility::noticeBoxCarriesItsText() {
    QFETCH(Notice, notice);
    const std::unique_ptr<QMessageBox> box = noticeBox(notice, nullptr);
    box->show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box.get());
    QVERIFY(iface);
    // An alert: readers speak it as soon as it opens, title and text.
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    QCOMPARE(iface->text(QAccessible::Name), QString::fromStdString(notice.title));
    QCOMPARE(iface->text(QAccessible::Value), QString::fromStdString(notice.text));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
