#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

#include "common/spokenForm.h"
#include "plot/GraphPlotter.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/testAttempt.h"
#include "testSupport.h"
#include "ui/Form1.h"
#include "ui/Form2.h"
#include "ui/Form3.h"
#include "ui/Form4.h"
#include "ui/NoticePresenter.h"
#include "ui/PlotArea.h"
#include "ui/StatusLinesView.h"
#include "ui/accessibleNames.h"
#include "ui/teacherPasswords.h"
#include "support/storeAccounts.h"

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

// Every text event a box sent to the platform's bridge, as the bridge would get it.
struct TextEvent {
    QPointer<QObject> box;
    QAccessible::Event type;
    QString text;  // inserted, removed, or inserted after removed for an update
};
std::vector<TextEvent>& textEvents() {
    static std::vector<TextEvent> events;
    return events;
}
void recordTextEvent(QAccessibleEvent* event) {
    QString text;
    switch (event->type()) {
        case QAccessible::TextInserted:
            text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextRemoved:
            text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
            break;
        case QAccessible::TextUpdated:
            text = static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved() +
                   static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            break;
        case QAccessible::ValueChanged:
            text = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
            break;
        default:
            return;
    }
    textEvents().push_back({event->object(), event->type(), text});
}

// Typed, pasted, deleted, replaced: a password box tells a reader how many characters
// changed, never which.
void checkHeardAsMasks(QLineEdit* password) {
    textEvents().clear();
    typeInto(password, QStringLiteral("wrong"));
    QTest::keyClick(password, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("пароль"));
    QTest::keyClick(password, Qt::Key_V, Qt::ControlModifier);
    password->selectAll();
    QTest::keyClick(password, Qt::Key_Delete);
    password->setText(QStringLiteral("secret"));

    const QChar mask(password->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, password));
    int heard = 0;
    for (const TextEvent& event : textEvents()) {
        if (event.box != password) continue;
        ++heard;
        for (const QChar letter : event.text)
            QVERIFY2(letter == mask, qPrintable(QStringLiteral("%1 heard in event %2").arg(event.text).arg(event.type)));
    }
    // One event per typed key at least: the reader still hears that something was typed.
    QVERIFY2(heard >= 5, qPrintable(QString::number(heard)));
    QCOMPARE(QAccessible::queryAccessibleInterface(password)->text(QAccessible::Value), QString(6, QLatin1Char('*')));
}

}  // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() {
        // A generating store goes after the window's steps and before the folder it works on.
        m_windows.deleteWindow();
        BackgroundStep::waitForStoreSteps();
        m_generating.reset();
        m_windows.close();
        textEvents().clear();
    }

    // First, before any window of the student's is open: the dialogs must mask on their own.
    void teachersPasswordBoxesSendOnlyMasks_data();
    void teachersPasswordBoxesSendOnlyMasks();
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
    void passwordBoxesSendOnlyMasks_data();
    void passwordBoxesSendOnlyMasks();
    void plotAreaIsHeardOnFocus_data();
    void plotAreaIsHeardOnFocus();
    void coefficientsSayTheirOwnNames();
    void loginOutcomeIsHeard_data();
    void loginOutcomeIsHeard();
    void registrationOutcomeIsHeard_data();
    void registrationOutcomeIsHeard();
    void gradesAreHeardWithTheNotice();
    void textBoxesGiveTheirWholeText_data();
    void textBoxesGiveTheirWholeText();

private:
    // A generated identity opens the test window on a folder that generates.
    void open(const QString& window, int variantNumber = 1) {
        if (window != QLatin1String("Form3") || !isGeneratedIdentity(variantNumber)) {
            m_windows.open(window, variantNumber);
            return;
        }
        TestEnvironment& env = m_windows.env();
        m_generating = std::make_unique<FolderLabStore>(env.store(), [] { return 0.0f; }, HashCost::minimal());
        m_generating->setVariantSource(VariantSource::Generated, [variantNumber](std::uint32_t) {
            return static_cast<std::uint32_t>(variantNumber - firstGeneratedIdentity);
        });
        AppContext context = env.context();
        context.lab = m_generating.get();
        QWidget* shown = m_windows.adopt(new Form3(context, m_generating->startAttempt("petrov"), "petrov"));
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    }
    template <typename T = QWidget>
    T* child(const QString& name) {
        return m_windows.child<T>(name);
    }

    WindowFixture m_windows;
    std::unique_ptr<FolderLabStore> m_generating;
};

// As a reader would: the platform's accessibility switched on (offscreen it is off, and Qt
// then sends no events at all), and a handler in place of the bridge.
void TestAccessibility::initTestCase() {
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (!platform->accessibility()) QSKIP("this platform has no accessibility");
    platform->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(&recordTextEvent);
}

void TestAccessibility::teachersPasswordBoxesSendOnlyMasks_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("box");
    QTest::newRow("teacher's password") << "TeacherPasswordDialog" << "teacherPassword";
    QTest::newRow("student's new password") << "StudentPasswordDialog" << "newPassword";
    QTest::newRow("student's new password again") << "StudentPasswordDialog" << "newPasswordAgain";
}

// The teacher's dialogs open from the teacher's window or a save dialog, with no student's
// window before them.
void TestAccessibility::teachersPasswordBoxesSendOnlyMasks() {
    QFETCH(QString, dialog);
    QFETCH(QString, box);
    std::unique_ptr<QDialog> shown;
    if (dialog == "TeacherPasswordDialog") shown = std::make_unique<TeacherPasswordDialog>("Нужен пароль учителя.");
    if (dialog == "StudentPasswordDialog") shown = std::make_unique<StudentPasswordDialog>("ivanov");
    QVERIFY(shown);
    shown->show();
    auto* password = shown->findChild<QLineEdit*>(box);
    QVERIFY(password);
    checkHeardAsMasks(password);
}

void TestAccessibility::everyControlSaysWhatItIs_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("variantNumber");
    QTest::newRow("login") << "Form1" << 1;
    QTest::newRow("registration") << "Form2" << 1;
    QTest::newRow("menu") << "Form4" << 1;
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("test, variant %d", n) << "Form3" << n;
    // Generated ones: the first of each function, and the first tangent with its domain among its
    // options, whose words come from its values.
    for (const auto& [function, option] : {std::pair{"sin(", ""}, std::pair{"cos(", ""}, std::pair{"tg(", ""},
                                           std::pair{"tg(", "≠"}}) {
        for (int identity = firstGeneratedIdentity;; ++identity) {
            const Variant texts = drawnVariant(identity).texts;
            bool found = *option == '\0';
            for (int fieldNo = 3; fieldNo <= 25 && !found; ++fieldNo)
                found = texts.field(fieldNo).find(option) != std::string::npos;
            if (texts.field(2).find(function) == std::string::npos || !found) continue;
            QTest::addRow("test, generated %d (%s%s)", identity, function, option) << "Form3" << identity;
            break;
        }
    }
}

// Every text box, check box, option button and button, and whatever else Tab reaches, has a
// name of its own in the window: two controls that say the same cannot be told apart.
void TestAccessibility::everyControlSaysWhatItIs() {
    QFETCH(QString, window);
    QFETCH(int, variantNumber);
    open(window, variantNumber);
    QHash<QString, QString> controlByName;
    int controls = 0;
    for (QWidget* widget : m_windows.window()->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                               (widget->focusPolicy() & Qt::TabFocus);
        if (!isControl || !widget->isVisibleTo(m_windows.window())) continue;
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
    m_windows.env().store().replaceFile("fam.erm", {StoreValue{"petrov"}});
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

void TestAccessibility::passwordBoxesSendOnlyMasks_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::newRow("login") << "Form1" << "txt2";
    QTest::newRow("registration") << "Form2" << "t4";
}

// Typed, pasted, deleted, replaced: a password box tells a reader how many characters
// changed, never which. The login box beside it still says what is typed.
void TestAccessibility::passwordBoxesSendOnlyMasks() {
    QFETCH(QString, window);
    QFETCH(QString, box);
    open(window);
    auto* password = child<QLineEdit>(box);
    // The box's first text, "пароль", is no secret.
    checkHeardAsMasks(password);

    if (window == "Form1") {
        typeInto(child<QLineEdit>(QStringLiteral("txt1")), QStringLiteral("petrov"));
        QString login;
        for (const TextEvent& event : textEvents())
            if (event.box == child(QStringLiteral("txt1")) && event.type == QAccessible::TextInserted) login += event.text;
        QVERIFY2(login.endsWith(QStringLiteral("petrov")), qPrintable(login));
    }
}

void TestAccessibility::plotAreaIsHeardOnFocus_data() {
    QTest::addColumn<int>("variantNumber");
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("variant %d", n) << n;
}

// The test window opens on the plot area: a picture a reader speaks on focus, whose
// description gives the variant and its function in words, then what is drawn.
void TestAccessibility::plotAreaIsHeardOnFocus() {
    QFETCH(int, variantNumber);
    open(QStringLiteral("Form3"), variantNumber);
    PlotArea* plot = child<PlotArea>(QStringLiteral("picGraph"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(plot);
    QCOMPARE(iface->role(), QAccessible::Graphic);
    QVERIFY(iface->state().focusable);
    QCOMPARE(m_windows.window()->focusWidget(), plot);
    const Variant& shown = variant(variantNumber);
    const QString expected = taskDescription(drawnVariant(variantNumber));
    QVERIFY2(descriptionOf(plot).startsWith(QStringLiteral("Вариант номер %1. Функция: ").arg(variantNumber) +
                                            spoken(shown.field(2))),
             qPrintable(descriptionOf(plot)));
    QVERIFY(descriptionOf(plot).startsWith(expected));
    QVERIFY2(!hasPiLetter(descriptionOf(plot)), qPrintable(descriptionOf(plot)));
    // After a curve the task is still said first, then the curve.
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("cmd1")), Qt::LeftButton);
    QVERIFY(descriptionOf(plot).startsWith(expected));
    QVERIFY2(descriptionOf(plot).contains(QStringLiteral("Синус")), qPrintable(descriptionOf(plot)));
}

// A reader takes a box's label over its name; the captions above the coefficient boxes
// misspell them, so they are no box's label.
void TestAccessibility::coefficientsSayTheirOwnNames() {
    open(QStringLiteral("Form3"));
    const std::pair<const char*, const char*> names[] = {
        {"txt5", "Коэффициент сжатия по оси y"},
        {"txt2", "Коэффициент сжатия по оси x"},
        {"txt3", "Коэффициент смещения по оси x"},
        {"txt6", "Коэффициент смещения по оси y"},
    };
    for (const auto& [box, name] : names) {
        QWidget* edit = child(QString::fromLatin1(box));
        QCOMPARE(nameOf(edit), QString::fromUtf8(name));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        for (const auto& [label, relation] : iface->relations(QAccessible::Label))
            QCOMPARE(label->text(QAccessible::Name), QString::fromUtf8(name));
    }
}

void TestAccessibility::loginOutcomeIsHeard_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("toCorrect");
    QTest::addColumn<QString>("heard");
    QTest::newRow("unknown login") << "nobody" << "x" << "txt1" << "Пользователь не найден.";
    QTest::newRow("wrong password") << "ann" << "wrong" << "txt2" << "Имя найдено. Вход не выполнен.";
}

// The refused login's lines are painted; a reader hears them on the box to correct, where the
// focus goes as they appear, and on the picture they are printed over.
void TestAccessibility::loginOutcomeIsHeard() {
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, toCorrect);
    QFETCH(QString, heard);
    storeAccounts(m_windows.env().store(), {{"ann", "secret"}});
    open(QStringLiteral("Form1"));
    QVERIFY(QTest::qWaitForWindowActive(m_windows.window()));
    typeInto(child<QLineEdit>(QStringLiteral("txt1")), login);
    typeInto(child<QLineEdit>(QStringLiteral("txt2")), password);
    child(QStringLiteral("d1"))->setFocus();
    QTest::keyClick(child(QStringLiteral("d1")), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(QStringLiteral("d1"))->isEnabled(), 20000);
    QCOMPARE(QApplication::focusWidget(), child(toCorrect));
    QCOMPARE(descriptionOf(child(toCorrect)), heard);
    QCOMPARE(descriptionOf(child(QStringLiteral("Picture1"))), heard);
    // Typing the correction replaces what was refused.
    QVERIFY(child<QLineEdit>(toCorrect)->hasSelectedText());
}

void TestAccessibility::registrationOutcomeIsHeard_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("toCorrect");
    QTest::addColumn<QString>("heard");
    QTest::newRow("empty surname") << QStringList{"", "Пётр", "petrov", "pw"} << "t1"
                                   << "Поле не заполнено, заполните его.";
    QTest::newRow("empty password") << QStringList{"Петров", "Пётр", "petrov", ""} << "t4"
                                    << "Поле не заполнено, заполните его.";
    QTest::newRow("login taken") << QStringList{"Петров", "Пётр", "ann", "pw"} << "t3"
                                 << "Такой логин уже есть, введите другой.";
}

// A refused field's mark is a "?" in a small box; a reader hears why on the field, where the
// focus goes, and on its mark.
void TestAccessibility::registrationOutcomeIsHeard() {
    QFETCH(QStringList, fields);
    QFETCH(QString, toCorrect);
    QFETCH(QString, heard);
    storeAccounts(m_windows.env().store(), {{"ann", "secret"}});
    open(QStringLiteral("Form2"));
    QVERIFY(QTest::qWaitForWindowActive(m_windows.window()));
    for (int i = 0; i < 4; ++i) typeInto(child<QLineEdit>(QStringLiteral("t%1").arg(i + 1)), fields.at(i));
    child(QStringLiteral("Command55"))->setFocus();
    QTest::keyClick(child(QStringLiteral("Command55")), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(QStringLiteral("Command55"))->isEnabled(), 20000);
    QTRY_COMPARE(QApplication::focusWidget(), child(toCorrect));
    QCOMPARE(descriptionOf(child(toCorrect)), heard);
    QCOMPARE(descriptionOf(child(QStringLiteral("x") + toCorrect)), heard);
}

// The history's lines are painted left of the buttons; the notice that points to them says
// them to a reader.
void TestAccessibility::gradesAreHeardWithTheNotice() {
    RecordStore& store = m_windows.env().store();
    store.replaceFile("kol.erm", {2LL});
    store.replaceFile("itog.erm", {std::string("ann"), std::string("4"), std::string("ann"), std::string("5")});
    store.replaceFile("fam.erm", {std::string("ann")});
    m_windows.open(QStringLiteral("Form4"), 1, "ann");
    QTest::mouseClick(child<QAbstractButton>(QStringLiteral("Command2")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_windows.env().presenter.presented().empty(), 20000);
    const Notice notice = m_windows.env().presenter.presented().back().notice;
    QVERIFY2(QString::fromStdString(notice.spoken).endsWith(QStringLiteral("Полученные Вами оценки: 4, 5.")),
             notice.spoken.c_str());
    const std::unique_ptr<QMessageBox> box = noticeBox(notice, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QCOMPARE(nameOf(label), QString::fromStdString(notice.spoken));
    // Heard once, and as sentences of their own.
    QVERIFY2(QString::fromStdString(notice.spoken).startsWith(QString::fromStdString(notice.text) + ". "),
             notice.spoken.c_str());
    QVERIFY2(!descriptionOf(box.get()).contains(QStringLiteral("Полученные")),
             qPrintable(descriptionOf(box.get())));
    // What is seen stays the notice's own text.
    QCOMPARE(label->text(), QString::fromStdString(notice.text));
}

void TestAccessibility::textBoxesGiveTheirWholeText_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("offset");  // -2: at the caret, -1: at the end
    const std::pair<const char*, QAccessible::TextBoundaryType> boundaries[] = {
        {"word", QAccessible::WordBoundary},
        {"sentence", QAccessible::SentenceBoundary},
        {"line", QAccessible::LineBoundary},
        {"all", QAccessible::NoBoundary},
    };
    for (const auto& [name, boundary] : boundaries) {
        for (int offset : {0, -2, -1}) {
            QTest::addRow("login, %s at %d", name, offset) << "Form1" << "txt1" << "логин" << int(boundary) << offset;
            QTest::addRow("coefficient, %s at %d", name, offset)
                << "Form3" << "txt5" << "5" << int(boundary) << offset;
        }
    }
}

// What a reader asks of a text box with the caret after its last character, as after typing:
// the whole word, line or text comes back, last character included, and the program answers.
void TestAccessibility::textBoxesGiveTheirWholeText() {
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, boundary);
    QFETCH(int, offset);
    open(window);
    auto* edit = child<QLineEdit>(box);
    edit->setText(text);
    edit->end(false);
    QAccessibleTextInterface* iface = QAccessible::queryAccessibleInterface(edit)->textInterface();
    QVERIFY(iface);
    QCOMPARE(iface->characterCount(), text.size());
    QCOMPARE(iface->text(0, iface->characterCount()), text);
    QCOMPARE(iface->cursorPosition(), text.size());
    int start = -9;
    int end = -9;
    QCOMPARE(iface->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &start, &end), text);
    QCOMPARE(start, 0);
    QCOMPARE(end, text.size());
    QCOMPARE(accessibleText(edit, QAccessible::Value), text);
    // Orca pieces the line together from the attribute runs: one run covers it all.
    QCOMPARE(iface->attributes(static_cast<int>(text.size()) - 1, &start, &end), QString());
    QCOMPARE(start, 0);
    QCOMPARE(end, text.size());
    // The last character stands inside the box, where the screen shows it.
    const QRect last = iface->characterRect(static_cast<int>(text.size()) - 1);
    QVERIFY(QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(last.center()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
