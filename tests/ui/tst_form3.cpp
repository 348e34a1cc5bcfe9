#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "common/leadingNumber.h"
#include "common/numberText.h"
#include "lab/FolderResultsStore.h"
#include "quiz/VariantBank.h"
#include "quiz/generatedVariant.h"
#include "quiz/trigFunction.h"
#include "testSupport.h"
#include "ui/Form3.h"
#include "ui/PlotArea.h"
#include "ui/appearance.h"

using namespace trigtest;
using namespace trigtest::test;

Q_DECLARE_METATYPE(trigtest::PlotRequest)

namespace {

const std::string login = "petrov";

const std::string resultTitle = "Конец  тестирования";
const std::string secondFinishText =
    "Нажимать повторно кнопку ЗАКОНЧИТЬ  ТЕСТ  нельзя, так  как  оценка за этот вариант уже выстовленна";
const std::string secondFinishTitle = "ВНИМАНИЕ";

std::string resultText(int score, const std::string& grade, const std::string& errors) {
    return "Вы  сделали  правильно" + numberText(score) + ", ваша  оценка - " + grade +
           ", Вы  допустили ошибку в задании: " + errors +
           "  теперь можете закрыть окно прохождения тестирования и посмотреть историю своих оценок или "
           "пройти тест ещё раз.";
}

// The key's box of every question of the variant.
QList<int> keyBoxes(int variantNumber) {
    const AnswerKey key = keyFor(variantNumber);
    QList<int> boxes;
    for (int question = 2; question <= questionCount; ++question)
        boxes << AnswerSheet::checkNoFor(question, key.optionFor(question));
    return boxes;
}

// The key's boxes, with the given questions answered by the next option instead.
QList<int> keyBoxesExcept(int variantNumber, const QList<int>& wrongQuestions) {
    const AnswerKey key = keyFor(variantNumber);
    QList<int> boxes;
    for (int question = 2; question <= questionCount; ++question) {
        int option = key.optionFor(question);
        if (wrongQuestions.contains(question)) option = option % 3 + 1;
        boxes << AnswerSheet::checkNoFor(question, option);
    }
    return boxes;
}

// Every formula of the generated family, y = A·f(B(x + C)) + D: f sin, cos or tg, A ±1/2, ±1 to ±4,
// B 1/2 or 1 to 3, C a multiple of π/6 up to π either way, D -3 to 3, as formulaText writes it.
QStringList generatedFormulas() {
    QStringList formulas;
    const std::array<Rational, 5> sizes{Rational(1, 2), 1, 2, 3, 4};
    const std::array<Rational, 4> compressions{Rational(1, 2), 1, 2, 3};
    for (const TrigKind kind : {TrigKind::Sin, TrigKind::Cos, TrigKind::Tan})
        for (const Rational& size : sizes)
            for (const int sign : {1, -1})
                for (const Rational& b : compressions)
                    for (int sixths = -6; sixths <= 6; ++sixths)
                        for (int d = -3; d <= 3; ++d)
                            formulas << toQt(
                                TrigFunction{kind, size * sign, b, Rational(sixths, 6), d}.formulaText());
    return formulas;
}

// The widest of the texts in the font, in pixels.
QString widestIn(const QStringList& texts, const QFont& font) {
    const QFontMetricsF metrics(font);
    QString widest;
    for (const QString& text : texts)
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
    return widest;
}

// Where Tab goes in the test window: every answer question by question, the finish, then the
// plotter as its row reads, the plot area last. Of the kinds, Tab stops at the selected one
// and the arrows choose among them.
QStringList readingOrder(const QString& selectedKind = QStringLiteral("Option1")) {
    QStringList order;
    for (int checkNo = 1; checkNo <= 21; ++checkNo) order << QStringLiteral("Check%1").arg(checkNo);
    order += QStringList{"Command2", "txt5", selectedKind, "txt2",    "txt3",
                         "txt6",     "cmd1", "Comman3(0)", "picGraph"};
    return order;
}

}  // namespace

class TestForm3 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsDrawnVariant_data();
    void showsDrawnVariant();
    void startsWithFocusOnPlotAndSheetBelow();
    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
    void arrowsChooseTheKind();
    void tabPassesShownTextsAndMarker();
    void variantNumberOnlyShown();
    void generatedTextsFitTheirBoxes_data();
    void generatedTextsFitTheirBoxes();
    void finishShowsResultAndRecordsIt_data();
    void finishShowsResultAndRecordsIt();
    void aGeneratedVariantFromTheDrawToTheGrade();
    void secondFinishWarnsAndEndsProgram_data();
    void secondFinishWarnsAndEndsProgram();
    void finishWithoutCurrentUserLeavesTestUngraded();
    void finishAfterAnotherLoginRecordsNothing();
    void finishAfterUnreadableLoginRecordsNothing();
    void plotsAndClears();
    void requestFollowsOptionAndCoefficients_data();
    void requestFollowsOptionAndCoefficients();
    void closingDeletesWindowAndWritesNothing();
    void focusComesBackToTheFinish();
    void pictureIsNeverSavedOverTheStore_data();
    void pictureIsNeverSavedOverTheStore();

private:
    void open(int variantNumber);
    void logIn();
    void tick(const QList<int>& boxes);
    void click(const QString& name);
    void finish();
    void enter(QLineEdit* box, const QString& how, const QString& text);
    template <typename T>
    T* child(const QString& name) {
        return m_windows.child<T>(name);
    }
    QString text(const QString& name) { return child<QLineEdit>(name)->text(); }
    PlotArea* plotArea() { return child<PlotArea>(QStringLiteral("picGraph")); }

    TestEnvironment& env() { return m_windows.env(); }
    Form3* form() const { return m_windows.window<Form3>(); }

    WindowFixture m_windows;
};

// The program's own fonts, as it sets them up at its start.
void TestForm3::initTestCase() { setUpFonts(); }

void TestForm3::init() {}

void TestForm3::cleanup() { m_windows.close(); }

void TestForm3::open(int variantNumber) {
    QVERIFY(m_windows.open(QStringLiteral("Form3"), variantNumber, login));
    QVERIFY(QTest::qWaitForWindowExposed(form()));
    QVERIFY(child<QAbstractButton>(QStringLiteral("Command2"))->isEnabled());
}

// What the login wrote for this seat; the window itself was given the login when made.
void TestForm3::logIn() { env().store().replaceFile("fam.erm", {StoreValue{login}}); }

void TestForm3::tick(const QList<int>& boxes) {
    for (int checkNo : boxes)
        QTest::mouseClick(child<QCheckBox>(QStringLiteral("Check%1").arg(checkNo)), Qt::LeftButton);
}

// The student's ways of changing a box: typing over its text, or pasting over it.
void TestForm3::enter(QLineEdit* box, const QString& how, const QString& text) {
    box->selectAll();
    if (how == "typed") {
        QTest::keyClicks(box, text);
    } else if (how == "pasted") {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "emptied") {
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        QFAIL(qPrintable("unknown way of entering: " + how));
    }
}

void TestForm3::click(const QString& name) {
    QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
}

// Finished from the keyboard: the button waits while the result is stored, and the focus is
// back on it after the result message, not on the plotter where Qt had moved it.
void TestForm3::focusComesBackToTheFinish() {
    logIn();
    open(1);
    QVERIFY(QTest::qWaitForWindowActive(form()));
    auto* button = child<QAbstractButton>(QStringLiteral("Command2"));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled() && !env().presenter.presented().empty(), 20000);
    QCOMPARE(form()->focusWidget(), button);
}

void TestForm3::finish() {
    auto* button = child<QAbstractButton>(QStringLiteral("Command2"));
    const std::size_t before = env().presenter.presented().size();
    QTest::mouseClick(button, Qt::LeftButton);
    // The finish is stored on the store's worker: the window waits, then shows the outcome.
    QVERIFY(!button->isEnabled());
    QVERIFY(env().presenter.presented().size() == before);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled() && env().presenter.presented().size() > before, 20000);
}

void TestForm3::showsDrawnVariant_data() {
    QTest::addColumn<int>("variantNumber");
    for (int n = 1; n <= variantCount; ++n) QTest::addRow("variant %d", n) << n;
}

void TestForm3::showsDrawnVariant() {
    QFETCH(int, variantNumber);
    open(variantNumber);

    QCOMPARE(form()->objectName(), QStringLiteral("Form3"));
    QCOMPARE(form()->windowTitle(), QStringLiteral("Прохождение тестирования"));
    QCOMPARE(text(QStringLiteral("Text1")), toQt(numberText(variantNumber)));
    const Variant& expected = variant(variantNumber);
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo)
        QCOMPARE(text(QStringLiteral("Text%1").arg(fieldNo)), toQt(expected.field(fieldNo)));
    for (int question = 1; question <= questionCount; ++question) {
        const QString label = QStringLiteral("Label2(%1)").arg(question == 1 ? 8 : question - 1);
        QCOMPARE(child<QLabel>(label)->text(), toQt(questionCaption(question)));
    }
    QVERIFY(text(QStringLiteral("t260")).isEmpty());
    for (int checkNo = 1; checkNo <= 21; ++checkNo)
        QVERIFY(!child<QCheckBox>(QStringLiteral("Check%1").arg(checkNo))->isChecked());
    QVERIFY(child<QRadioButton>(QStringLiteral("Option1"))->isChecked());
    QCOMPARE(text(QStringLiteral("txt5")), QStringLiteral("1"));
    QCOMPARE(text(QStringLiteral("txt2")), QStringLiteral("1"));
    QCOMPARE(text(QStringLiteral("txt3")), QStringLiteral("0"));
    QCOMPARE(text(QStringLiteral("txt6")), QStringLiteral("0"));
}

void TestForm3::startsWithFocusOnPlotAndSheetBelow() {
    open(1);
    QCOMPARE(form()->size(), QSize(990, 601));
    QCOMPARE(form()->focusWidget(), plotArea());
    // The graded marker exists but lies below the client area.
    QVERIFY(child<QLineEdit>(QStringLiteral("t260"))->geometry().top() >= form()->height());

    for (QPushButton* button : form()->findChildren<QPushButton*>()) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestForm3::tabFollowsReadingOrder_data() {
    QTest::addColumn<QString>("selectedKind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const QString kind : {"Option1", "Option3"}) {
        const QStringList order = readingOrder(kind);
        for (qsizetype i = 0; i < order.size(); ++i) {
            const QString& from = order.at(i);
            const QString& to = order.at((i + 1) % order.size());
            // The rows without a kind are the same whichever is selected.
            if (kind != "Option1" && from != kind && to != kind) continue;
            QTest::addRow("%s to %s", qPrintable(from), qPrintable(to)) << kind << from << to;
        }
    }
}

void TestForm3::tabFollowsReadingOrder() {
    QFETCH(QString, selectedKind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    open(2);
    QVERIFY(QTest::qWaitForWindowActive(form()));
    child<QRadioButton>(selectedKind)->setChecked(true);
    child<QWidget>(from)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), from);
}

void TestForm3::arrowsChooseTheKind() {
    open(1);
    QVERIFY(QTest::qWaitForWindowActive(form()));
    child<QWidget>(QStringLiteral("Option1"))->setFocus();
    for (const QString next : {"Option2", "Option3"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        QVERIFY(child<QRadioButton>(next)->isChecked());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option2"));
    QVERIFY(child<QRadioButton>(QStringLiteral("Option2"))->isChecked());
}

void TestForm3::tabPassesShownTextsAndMarker() {
    logIn();
    open(1);
    QVERIFY(QTest::qWaitForWindowActive(form()));
    QCOMPARE(child<QLineEdit>(QStringLiteral("t260"))->focusPolicy(), Qt::NoFocus);
    // Before and after grading, a round of Tab presses from where the window opens meets
    // every answer and control once, and none of the boxes that only show text.
    const QStringList expected = readingOrder();
    for (bool graded : {false, true}) {
        if (graded) finish();
        plotArea()->setFocus();
        QStringList visited;
        for (int i = 0; i < 2 * expected.size() && (visited.isEmpty() || visited.last() != "picGraph"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }
    // A click still puts the cursor into a shown text, as it always did.
    for (const QString name : {"Text1", "Text2", "Text4", "Text25"}) {
        QLineEdit* box = child<QLineEdit>(name);
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
    }
}

void TestForm3::variantNumberOnlyShown() {
    open(4);
    QLineEdit* number = child<QLineEdit>(QStringLiteral("Text1"));
    QVERIFY(number->isReadOnly());
    QVERIFY(!number->hasFrame());
    QCOMPARE(number->palette().color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(number->palette().color(QPalette::Base), form()->palette().color(QPalette::Window));
    QVERIFY(number->font().bold());
    QVERIFY(number->font().italic());
    // Read-only changes nothing the student sees: drawn as an editable box would be.
    QVERIFY(form()->focusWidget() != number);
    const QImage shown = number->grab().toImage();
    number->setReadOnly(false);
    const QImage editable = number->grab().toImage();
    number->setReadOnly(true);
    QCOMPARE(shown, editable);

    for (const QString how : {"typed", "pasted", "emptied"}) {
        enter(number, how, QStringLiteral("2"));
        QCOMPARE(number->text(), toQt(numberText(4)));
    }
}

void TestForm3::generatedTextsFitTheirBoxes_data() {
    QTest::addColumn<double>("scale");  // of the fonts: 1.25 is what Windows' 125 % (120 dpi) gives them
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("125 %") << 1.25;
}

// A generated variant's six-digit identity and the widest formula of the family are seen whole:
// the text, its cursor put at the end, is not scrolled in its box.
void TestForm3::generatedTextsFitTheirBoxes() {
    QFETCH(double, scale);
    // The family is the generator's: the formulas it gives are among it.
    const QStringList formulas = generatedFormulas();
    for (int identity = firstGeneratedIdentity; identity < firstGeneratedIdentity + 300; ++identity)
        QVERIFY2(formulas.contains(toQt(drawnVariant(identity).texts.field(2))),
                 qPrintable(QString::number(identity)));
    open(1);
    QStringList identities;
    for (char digit = '0'; digit <= '9'; ++digit)
        identities << " " + QString(QChar(digit == '0' ? '1' : digit)) + QString(5, QChar(digit));
    for (const auto& [name, texts] :
         {std::pair{QStringLiteral("Text1"), identities}, std::pair{QStringLiteral("Text2"), formulas}}) {
        QLineEdit* box = child<QLineEdit>(name);
        QFont font = box->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        box->setFont(font);
        const QString widest = widestIn(texts, font);
        box->setText(widest);
        box->setCursorPosition(0);
        const QImage fromStart = box->grab().toImage();
        box->setCursorPosition(static_cast<int>(widest.size()));
        QVERIFY2(box->grab().toImage() == fromStart,
                 qPrintable(name + " «" + widest + "» needs " +
                            QString::number(QFontMetricsF(font).horizontalAdvance(widest)) + " of " +
                            QString::number(box->width())));
    }
}

void TestForm3::finishShowsResultAndRecordsIt_data() {
    QTest::addColumn<int>("variantNumber");
    QTest::addColumn<QString>("variantField");  // empty: as drawn
    QTest::addColumn<QString>("how");           // typed or pasted at the variant field
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("errors");

    QTest::newRow("all right") << 1 << QString() << QString() << keyBoxes(1) << 8 << "5"
                               << "";
    QTest::newRow("nothing ticked") << 1 << QString() << QString() << QList<int>{} << 1 << "2"
                                    << "2,3,4,5,6,7,8,";
    QTest::newRow("wrong on 3 and 6") << 3 << QString() << QString() << keyBoxesExcept(3, {3, 6}) << 6 << "4"
                                      << "3,6,";
    QTest::newRow("extra box on 8") << 5 << QString() << QString() << keyBoxes(5) + QList<int>{20} << 7 << "4"
                                    << "8,";
    QTest::newRow("five wrong") << 4 << QString() << QString() << keyBoxesExcept(4, {2, 3, 4, 5, 6}) << 3
                                << "2"
                                << "2,3,4,5,6,";
    // The attempt keeps the variant it drew: typing at the field does not change the key.
    QTest::newRow("typing 7 at the variant field")
        << 2 << QStringLiteral("7") << QStringLiteral("typed") << keyBoxes(2) << 8 << "5"
        << "";
    QTest::newRow("pasting 3 at the variant field")
        << 2 << QStringLiteral("3") << QStringLiteral("pasted") << keyBoxes(2) << 8 << "5"
        << "";
}

void TestForm3::finishShowsResultAndRecordsIt() {
    QFETCH(int, variantNumber);
    QFETCH(QString, variantField);
    QFETCH(QString, how);
    QFETCH(QList<int>, ticked);
    QFETCH(int, score);
    QFETCH(QString, grade);
    QFETCH(QString, errors);
    logIn();
    open(variantNumber);
    if (!variantField.isEmpty()) {
        QLineEdit* field = child<QLineEdit>(QStringLiteral("Text1"));
        enter(field, how, variantField);
        QCOMPARE(field->text(), toQt(numberText(variantNumber)));
    }
    tick(ticked);

    finish();

    QCOMPARE(env().presenter.presented().size(), 1u);
    const PresentedNotice& shown = env().presenter.presented().front();
    QCOMPARE(shown.notice.text, resultText(score, grade.toStdString(), errors.toStdString()));
    QCOMPARE(shown.notice.title, resultTitle);
    QCOMPARE(shown.notice.buttons, Notice::Buttons::OkCancel);
    QCOMPARE(shown.parentName, QStringLiteral("Form3"));
    QCOMPARE(text(QStringLiteral("t260")), QStringLiteral("1"));
    QCOMPARE(env().endCalls, 0);

    RecordStore& store = env().store();
    QCOMPARE(store.forEachValue("itog.erm", std::nullopt, [](std::string_view) { return true; }), 2u);
    QCOMPARE(store.readValues("itog.erm", 2), (std::vector<std::string>{login, grade.toStdString()}));
    QCOMPARE(leadingNumber(store.readValues("kol.erm", 1).front()), 1.0);
}

// A lab whose folder generates: the window shows the drawn identity and its texts, names them for
// speech from the model, grades by the identity's key and the log keeps the identity; a window
// closed unfinished leaves its start for the teacher.
void TestForm3::aGeneratedVariantFromTheDrawToTheGrade() {
    logIn();
    std::vector<int> draws{654321, 100000};
    FolderLabStore generating(
        env().store(), [] { return 0.0f; }, HashCost::minimal());
    generating.setVariantSource(VariantSource::Generated, [&draws](std::uint32_t n) {
        const int identity = draws.front();
        draws.erase(draws.begin());
        return static_cast<std::uint32_t>(identity - firstGeneratedIdentity) % n;
    });
    AppContext context = env().context();
    context.lab = &generating;

    auto* window = new Form3(context, generating.startAttempt(login), login);
    m_windows.adopt(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const DrawnVariant expected = drawnVariant(654321);
    QCOMPARE(text(QStringLiteral("Text1")), QStringLiteral(" 654321"));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text1"))->accessibleName(),
             QStringLiteral("Вариант номер 654321"));
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo)
        QCOMPARE(text(QStringLiteral("Text%1").arg(fieldNo)), toQt(expected.texts.field(fieldNo)));
    QCOMPARE(child<QLineEdit>(QStringLiteral("Text2"))->accessibleName(),
             QStringLiteral("Функция: ") + toQt(expected.spoken.field(2)));
    // The plot, where the window opens, says the task in the same words.
    QVERIFY2(plotArea()->accessibleDescription().startsWith(
                 QStringLiteral("Вариант номер 654321. Функция: ") + toQt(expected.spoken.field(2)) + "."),
             qPrintable(plotArea()->accessibleDescription()));

    tick(keyBoxes(654321));
    finish();
    QCOMPARE(env().presenter.presented().back().notice.text, resultText(8, "5", ""));
    QCOMPARE(text(QStringLiteral("t260")), QStringLiteral("1"));
    QVERIFY(window->close());
    QTRY_VERIFY(!m_windows.window());

    // The next attempt is begun and its window closed unanswered.
    auto* unfinished = new Form3(context, generating.startAttempt(login), login);
    m_windows.adopt(unfinished);
    QCOMPARE(text(QStringLiteral("Text1")), QStringLiteral(" 100000"));
    QVERIFY(unfinished->close());
    QTRY_VERIFY(!m_windows.window());
    BackgroundStep::waitForStoreSteps();

    // As the teacher's window reads them.
    FolderResultsStore teacher(env().store());
    const ResultsRead read = teacher.readResults();
    QVERIFY2(read.snapshot, read.error.c_str());
    const ReportSnapshot& log = *read.snapshot;
    QCOMPARE(log.size(), std::size_t{1});
    QCOMPARE(log.login(0), login);
    QCOMPARE(log.grade(0), "5");
    QCOMPARE(log.details(0).variant, 654321u);
    QCOMPARE(log.details(0).score, 8);
    QCOMPARE(log.unfinishedCount(), std::size_t{1});
    QCOMPARE(log.unfinishedLogin(0), login);
    QCOMPARE(log.unfinished(0).variant, 100000u);
}

void TestForm3::secondFinishWarnsAndEndsProgram_data() {
    // What happens to the graded marker between the two presses; the window may be maximised,
    // so the student can reach the marker.
    QTest::addColumn<QString>("how");  // empty: left alone
    QTest::addColumn<bool>("byStudent");
    QTest::newRow("pressed again at once") << QString() << true;
    QTest::newRow("marker emptied") << "emptied" << true;
    QTest::newRow("marker typed over") << "typed" << true;
    QTest::newRow("marker pasted over") << "pasted" << true;
    // Even a marker cleared behind the window's back does not ungrade the attempt.
    QTest::newRow("marker cleared by code") << "cleared" << false;
}

void TestForm3::secondFinishWarnsAndEndsProgram() {
    QFETCH(QString, how);
    QFETCH(bool, byStudent);
    logIn();
    open(1);
    tick(keyBoxes(1));
    finish();
    const auto directory = env().temporary.directory();
    const std::string results = fileBytes(directory / "itog.erm");
    const std::string counter = fileBytes(directory / "kol.erm");
    QVERIFY(!results.empty());

    QLineEdit* marker = child<QLineEdit>(QStringLiteral("t260"));
    if (how == "cleared") {
        marker->clear();
    } else if (!how.isEmpty()) {
        enter(marker, how, QStringLiteral("0"));
    }
    if (byStudent) QCOMPARE(marker->text(), QStringLiteral("1"));
    // Ticking the key again must not matter either.
    tick(keyBoxes(1));

    finish();

    QCOMPARE(env().presenter.presented().size(), 2u);
    const Notice& warning = env().presenter.presented().back().notice;
    QCOMPARE(warning.text, secondFinishText);
    QCOMPARE(warning.title, secondFinishTitle);
    QCOMPARE(warning.buttons, Notice::Buttons::Ok);
    // Ended once, after the warning had been shown.
    QCOMPARE(env().noticesAtEnd, std::vector<std::size_t>{2});
    QCOMPARE(fileBytes(directory / "itog.erm"), results);
    QCOMPARE(fileBytes(directory / "kol.erm"), counter);
    QCOMPARE(marker->text(), QStringLiteral("1"));
}

void TestForm3::finishWithoutCurrentUserLeavesTestUngraded() {
    open(1);
    tick(keyBoxes(1));

    finish();

    QCOMPARE(env().presenter.presented().size(), 1u);
    const Notice& failure = env().presenter.presented().front().notice;
    QVERIFY(failure.title != resultTitle);
    QVERIFY(failure.title != secondFinishTitle);
    QVERIFY(!failure.text.empty());
    QVERIFY(text(QStringLiteral("t260")).isEmpty());
    QVERIFY(!env().temporary.exists("itog.erm"));
    QCOMPARE(env().endCalls, 0);

    // Once the student has logged in, the same window can still be graded.
    logIn();
    finish();
    QCOMPARE(env().presenter.presented().size(), 2u);
    QCOMPARE(env().presenter.presented().back().notice.text, resultText(8, "5", ""));
    QCOMPARE(text(QStringLiteral("t260")), QStringLiteral("1"));
}

void TestForm3::finishAfterAnotherLoginRecordsNothing() {
    logIn();
    open(2);
    tick(keyBoxes(2));
    // Someone else logs in on this seat while the test is open, or the file is edited.
    env().store().replaceFile("fam.erm", {StoreValue{std::string("intruder")}});

    finish();
    QCOMPARE(env().presenter.presented().size(), 1u);
    const Notice& refused = env().presenter.presented().front().notice;
    QVERIFY(refused.title != resultTitle);
    QVERIFY(refused.text.find("intruder") != std::string::npos);
    QVERIFY(text(QStringLiteral("t260")).isEmpty());
    QVERIFY(!env().temporary.exists("itog.erm"));

    logIn();
    finish();
    QCOMPARE(env().presenter.presented().back().notice.text, resultText(8, "5", ""));
    QCOMPARE(env().temporary.read("itog.erm"), login + "\r\n5\r\n");
}

// The seat file could not be read when the window opened, and names someone else at the finish:
// the result is not theirs, nor recorded at all.
void TestForm3::finishAfterUnreadableLoginRecordsNothing() {
    env().temporary.write("fam.erm", std::string(RecordStore::defaultLineLimit + 1, 'x') + "\r\n");
    open(2);
    tick(keyBoxes(2));
    env().store().replaceFile("fam.erm", {StoreValue{std::string("intruder")}});

    click(QStringLiteral("Command2"));
    QTRY_VERIFY_WITH_TIMEOUT(!env().presenter.presented().empty(), 20000);
    BackgroundStep::waitForStoreSteps();
    QCoreApplication::processEvents();
    QCOMPARE(env().presenter.presented().size(), 1u);
    QVERIFY(env().presenter.presented().front().notice.title != resultTitle);
    QVERIFY(!env().presenter.presented().front().notice.text.empty());
    QVERIFY(text(QStringLiteral("t260")).isEmpty());
    QVERIFY(!env().temporary.exists("itog.erm"));
    QCOMPARE(env().endCalls, 0);
}

void TestForm3::plotsAndClears() {
    open(1);
    click(QStringLiteral("cmd1"));
    click(QStringLiteral("cmd1"));
    // A second plot draws over the first.
    QCOMPARE(plotArea()->requests().size(), 2);
    QCOMPARE(plotArea()->requests().front(), PlotRequest{});

    click(QStringLiteral("Comman3(0)"));
    QVERIFY(plotArea()->requests().isEmpty());

    click(QStringLiteral("cmd1"));
    QCOMPARE(plotArea()->requests().size(), 1);
}

void TestForm3::requestFollowsOptionAndCoefficients_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("coefficients");  // txt5, txt2, txt3, txt6
    QTest::addColumn<PlotRequest>("expected");

    QTest::newRow("sine") << "Option1" << QStringList{"2", "3", "0.5", "-1"}
                          << PlotRequest{FunctionKind::Sine, 2, 3, 0.5, -1};
    QTest::newRow("cosine") << "Option2" << QStringList{"1", "2", "0", "2"}
                            << PlotRequest{FunctionKind::Cosine, 1, 2, 0, 2};
    QTest::newRow("tangent, letters and comma")
        << "Option3" << QStringList{"abc", "2,5", "0", "0"} << PlotRequest{FunctionKind::Tangent, 0, 2, 0, 0};
}

void TestForm3::requestFollowsOptionAndCoefficients() {
    QFETCH(QString, option);
    QFETCH(QStringList, coefficients);
    QFETCH(PlotRequest, expected);
    open(1);
    click(option);
    const QStringList boxes{"txt5", "txt2", "txt3", "txt6"};
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QLineEdit* box = child<QLineEdit>(boxes.at(i));
        box->selectAll();
        QTest::keyClicks(box, coefficients.at(i));
    }

    click(QStringLiteral("cmd1"));

    QCOMPARE(plotArea()->requests().size(), 1);
    QCOMPARE(plotArea()->requests().front(), expected);
}

void TestForm3::closingDeletesWindowAndWritesNothing() {
    logIn();
    open(2);
    tick(keyBoxes(2));
    click(QStringLiteral("cmd1"));

    QVERIFY(form()->close());
    QTRY_VERIFY(!m_windows.window());

    QVERIFY(env().presenter.presented().empty());
    QVERIFY(!env().temporary.exists("itog.erm"));
    QVERIFY(!env().temporary.exists("kol.erm"));
    QCOMPARE(env().endCalls, 0);
}

void TestForm3::pictureIsNeverSavedOverTheStore_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("results log") << QStringLiteral("itog.erm");
    QTest::newRow("login file") << QStringLiteral("fam.erm");
    QTest::newRow("new file in the store folder") << QStringLiteral("график.png");
}

// The plot's picture may be saved anywhere the student picks, but never in place of the records.
void TestForm3::pictureIsNeverSavedOverTheStore() {
    QFETCH(QString, name);
    logIn();
    env().temporary.record({{login, "5"}});
    // Opened first: the attempt's start is recorded as it is drawn.
    open(1);
    const auto before = env().temporary.snapshot();
    const QString folder = QString::fromStdU16String(env().temporary.directory().u16string());
    plotArea()->setSavePathChooser([&](QWidget*, const QString&) { return QDir(folder).filePath(name); });

    plotArea()->findChild<QAction*>(QStringLiteral("mnuSaveImage"))->trigger();

    QCOMPARE(env().presenter.presented().size(), 1u);
    QVERIFY(env().presenter.presented().front().notice.text.find("папку с файлами программы") !=
            std::string::npos);
    QCOMPARE(env().temporary.snapshot(), before);
}

QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
