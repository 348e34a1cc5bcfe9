/*
 * Puts Russian accessible names, descriptions and label links on the widgets of an already built
 * window, and words the sentences that speech uses for status lines, grades, field marks and the
 * plot. The functions for a whole window first call installAccessibility and then look their
 * widgets up; a widget that is not found is skipped silently. The plot area's description has two
 * sources: nameTestSheet stores the task in a property of the plot, and describePlot joins it with
 * plotDescription of the current requests. Either can change without the other, so both paths end
 * in describePlot.
 */
#include "ui/accessibleNames.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "common/spokenForm.h"
#include "plot/GraphPlotter.h"
#include "quiz/VariantBank.h"
#include "quiz/quizVariant.h"
#include "quiz/testAttempt.h"
#include "ui/PlotArea.h"
#include "ui/accessibility.h"

namespace trigtest {

namespace {

// findChild searches the whole subtree and matches the type as well as the name, so a widget of
// another class under this name gives null. Callers check for null before they use the result.
template <typename W = QWidget>
W* control(QWidget* window, const QString& name) {
    return window->findChild<W*>(name);
}

void setName(QWidget* window, const QString& controlName, const QString& accessibleName) {
    if (QWidget* widget = control(window, controlName)) widget->setAccessibleName(accessibleName);
}

QString spoken(const std::string& shown) { return QString::fromStdString(spokenForm(shown)); }
QString spoken(const QString& shown) { return spoken(shown.toStdString()); }

// The function's own name: the second option's caption misspells it, and speech would say
// the misspelling.
QString kindName(FunctionKind kind) {
    switch (kind) {
        case FunctionKind::Sine:
            return QStringLiteral("синус");
        case FunctionKind::Cosine:
            return QStringLiteral("косинус");
        case FunctionKind::Tangent:
            return QStringLiteral("тангенс");
    }
    // Reached only by a value outside the three kinds; the empty name then passes through
    // capitalised unchanged.
    return {};
}

// The empty check is needed because text[0] may not be touched in an empty string. Only the first
// character changes, so "синус" becomes "Синус".
QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Every picture of the program is a decoration.
void nameBackground(QWidget* window) {
    setName(window, QStringLiteral("Picture1"), QStringLiteral("Рисунок"));
}

// The lines a window prints for the student; their text is the view's own.
void nameStatusLines(QWidget* window) {
    setName(window, QStringLiteral("statusLines"), QStringLiteral("Сообщения"));
}

// `spokenTexts` is a variant's spokenTexts(): its texts' words come from its values.
QString questionText(int question, const Variant& spokenTexts) {
    // A zero from intervalTextNo means the question has no interval, and then the caption stands
    // alone. Otherwise the variant's worded interval follows after a colon.
    QString text = spoken(questionCaption(question));
    if (const int intervalNo = Variant::intervalTextNo(question))
        text += QStringLiteral(": ") + QString::fromStdString(spokenTexts.field(intervalNo));
    return text;
}

// Only whether the marker is empty counts; its text is not spoken.
QString markerName(const QString& shown) {
    return shown.isEmpty() ? QStringLiteral("Отметка о проверке: тест не проверен")
                           : QStringLiteral("Отметка о проверке: тест проверен");
}

// QString::number keeps six significant digits, so 0.5 goes to spokenForm as "0.5" and 2.0 as "2".
QString number(double value) { return spoken(QString::number(value)); }

// The farthest tick the x axis labels.
int lastLabelledTick() {
    // Counts up until the next label is empty: if ticks 1 to 4 have labels and 5 has none, the
    // result is 4. Tick 1 is taken as labelled without a test, and the loop ends only because the
    // labels run out at some tick.
    int k = 1;
    while (!xTickLabel(k + 1).empty()) ++k;
    return k;
}

// Set by nameTestSheet: the plot area's description starts with it.
const char* const taskProperty = "trigtestTask";

// Until nameTestSheet has set the property, it reads as an empty string and the description is the
// drawing alone, without a leading blank.
void describePlot(PlotArea* plot) {
    const QString task = plot->property(taskProperty).toString();
    const QString drawn = plotDescription(plot->requests());
    plot->setAccessibleDescription(task.isEmpty() ? drawn : task + QLatin1Char(' ') + drawn);
}

}  // namespace

void nameLoginWindow(QWidget* window) {
    installAccessibility();
    // The boxes start out holding "логин" and "пароль", which the student types over.
    setName(window, QStringLiteral("txt1"), QStringLiteral("Логин"));
    setName(window, QStringLiteral("txt2"), QStringLiteral("Пароль"));
    nameBackground(window);
    nameStatusLines(window);
}

void nameRegistrationWindow(QWidget* window) {
    installAccessibility();
    nameBackground(window);
    for (int i = 1; i <= 4; ++i) {
        auto* label = control<QLabel>(window, QStringLiteral("Label%1").arg(i));
        QWidget* field = control(window, QStringLiteral("t%1").arg(i));
        QWidget* mark = control(window, QStringLiteral("xt%1").arg(i));
        // The three widgets of a row are handled together, since the label supplies the words for
        // both the field and its mark. An incomplete row is left as it is, and the next one is
        // still named.
        if (!label || !field || !mark) continue;
        // A label with a buddy names its box and is reported as the box's label.
        label->setBuddy(field);
        mark->setAccessibleName(QStringLiteral("Отметка: ") + label->text().toLower());
    }
}

void nameMenuWindow(QWidget* window) {
    installAccessibility();
    nameStatusLines(window);
}

void nameTestWindow(QWidget* window) {
    installAccessibility();
    // The coefficient boxes by what they set, not by the captions above them, which misspell
    // their words. The captions are not made their labels: a reader would say a label's text
    // in place of the name.
    const std::array<std::pair<const char*, const char*>, 4> coefficients{{
        {"txt5", "Коэффициент сжатия по оси y"},
        {"txt2", "Коэффициент сжатия по оси x"},
        {"txt3", "Коэффициент смещения по оси x"},
        {"txt6", "Коэффициент смещения по оси y"},
    }};
    // The control names are plain ASCII, but the spoken names hold Cyrillic letters and must be
    // decoded as UTF-8; fromLatin1 would garble them.
    for (const auto& [box, name] : coefficients) setName(window, QString::fromLatin1(box), QString::fromUtf8(name));
    const std::array<std::pair<const char*, FunctionKind>, 3> kinds{{
        {"Option1", FunctionKind::Sine},
        {"Option2", FunctionKind::Cosine},
        {"Option3", FunctionKind::Tangent},
    }};
    for (const auto& [option, kind] : kinds) {
        if (QWidget* button = control(window, QString::fromLatin1(option))) {
            button->setAccessibleName(capitalised(kindName(kind)));
            button->setAccessibleDescription(QStringLiteral("Тип графика"));
        }
    }

    if (auto* plot = control<PlotArea>(window, QStringLiteral("picGraph"))) {
        plot->setAccessibleName(QStringLiteral("Координатная плоскость"));
        // The signal reports only later changes, so the first description is set by hand.
        describePlot(plot);
        // With the plot as context object the connection ends when the plot is destroyed, so the
        // captured pointer is not used after that. A second call for the same window would add a
        // second connection.
        QObject::connect(plot, &PlotArea::drawingChanged, plot, [plot] { describePlot(plot); });
    }
    if (auto* marker = control<QLineEdit>(window, QStringLiteral("t260"))) {
        marker->setAccessibleName(markerName(marker->text()));
        // textChanged also fires when the program sets the text, not only when a user types, so
        // the name follows a marker filled in by code.
        QObject::connect(marker, &QLineEdit::textChanged, marker,
                         [marker](const QString& text) { marker->setAccessibleName(markerName(text)); });
    }
}

// What speech says for the texts was worded from the variant's model, not read back from them.
void nameTestSheet(QWidget* window, const DrawnVariant& drawn) {
    if (auto* plot = control<PlotArea>(window, QStringLiteral("picGraph"))) {
        // The property must be set before describePlot, which reads it back; the other way round
        // the description would still carry the previous variant's task.
        plot->setProperty(taskProperty, taskDescription(drawn));
        describePlot(plot);
    }
    const Variant& said = drawn.spoken;
    // Holds a reference into drawn, which is enough because the lambda is used only during this
    // call.
    const auto saidText = [&said](int textNo) { return QString::fromStdString(said.field(textNo)); };
    setName(window, QStringLiteral("Text1"), QStringLiteral("Вариант номер %1").arg(drawn.number));
    setName(window, QStringLiteral("Text2"), QStringLiteral("Функция: ") + saidText(2));
    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        // Worded once per question, then given as the description to each of its option boxes, so
        // that a box reached on its own still tells what was asked.
        const QString asked = questionText(question, said);
        if (const int intervalNo = Variant::intervalTextNo(question)) {
            setName(window, QStringLiteral("Text%1").arg(intervalNo),
                    QStringLiteral("Вопрос %1, ").arg(question) + saidText(intervalNo));
        }
        for (int option = 1; option <= optionsPerQuestion; ++option) {
            // The option's text box and its check box are numbered by separate rules: optionTextNo
            // gives the number after "Text", checkNoFor the one after "Check". Keep the two apart
            // when changing either.
            const int textNo = Variant::optionTextNo(question, option);
            const QString answer = saidText(textNo);
            // The box has no caption of its own: its option's text stands in a box beside it.
            if (QWidget* box = control(
                    window, QStringLiteral("Check%1").arg(AnswerSheet::checkNoFor(question, option)))) {
                // The numbers are turned into strings so that one arg call fills all places in a
                // single pass. With chained calls, a percent sign and digit inside the answer
                // would be taken for another place.
                box->setAccessibleName(QStringLiteral("Вопрос %1, ответ %2: %3")
                                           .arg(QString::number(question), QString::number(option), answer));
                box->setAccessibleDescription(asked);
            }
            setName(window, QStringLiteral("Text%1").arg(textNo),
                    QStringLiteral("Вопрос %1, текст ответа %2: %3")
                        .arg(QString::number(question), QString::number(option), answer));
        }
    }
}

// The formula's words come from the model, like the sheet's.
QString taskDescription(const DrawnVariant& drawn) {
    return QStringLiteral("Вариант номер %1. Функция: %2.")
        .arg(QString::number(drawn.number), QString::fromStdString(drawn.spoken.field(2)));
}

// Each line is squeezed to single blanks, lowered and capitalised, so "ВХОД  НЕ  ВЫПОЛНЕН" gives
// "Вход не выполнен." Blank lines are dropped first, or they would leave lone full stops. Lowering
// also affects names and abbreviations within a line.
QString spokenStatusLines(const QStringList& lines) {
    QStringList sentences;
    for (const QString& line : lines) {
        const QString words = line.simplified().toLower();
        if (!words.isEmpty()) sentences << capitalised(words) + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

// The first line is always taken as the heading, so the grades start at index 1. The lines
// "Оценки:", "5", "" and "4" give "Оценки: 5, 4."; the heading alone gives "Оценки: нет."
QString spokenGrades(const QStringList& lines) {
    if (lines.isEmpty()) return QString();
    QStringList grades;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (const QString grade = lines.at(i).simplified(); !grade.isEmpty()) grades << grade;
    const QString heading = lines.constFirst().simplified();
    return heading + QLatin1Char(' ') + (grades.isEmpty() ? QStringLiteral("нет") : grades.join(QStringLiteral(", "))) +
           QLatin1Char('.');
}

// Any mark other than "?" gives an empty string. The empty field is tested before isLogin, so a
// login left blank is reported as not filled in and not as already taken.
QString spokenMark(const QString& mark, const QString& field, bool isLogin) {
    if (mark != QLatin1String("?")) return QString();
    if (field.isEmpty()) return QStringLiteral("Поле не заполнено, заполните его.");
    return isLogin ? QStringLiteral("Такой логин уже есть, введите другой.")
                   : QStringLiteral("Поле отмечено знаком вопроса.");
}

// The early return keeps constLast off an empty list, and leaves the axes out while nothing is
// drawn.
QString plotDescription(const QList<PlotRequest>& requests) {
    if (requests.isEmpty()) return QStringLiteral("График не построен");
    const PlotRequest& last = requests.constLast();
    const QString drawn = QStringLiteral(
                              "%1, сжатие по оси y %2, сжатие по оси x %3, смещение по оси x %4, "
                              "смещение по оси y %5")
                              .arg(capitalised(kindName(last.kind)), number(last.a), number(last.b),
                                   number(last.c), number(last.d));
    // Only the positive side is searched; the left end is taken as its mirror. With a farthest
    // tick of 4 the range runs from the label of -4 to that of 4, and the label of tick 1 serves
    // as the step.
    const int farthest = lastLabelledTick();
    const QString axes =
        QStringLiteral("Отметки по оси x от %1 до %2 через %3, по оси y от %4 до %5.")
            .arg(spoken(std::string(xTickLabel(-farthest))), spoken(std::string(xTickLabel(farthest))),
                 spoken(std::string(xTickLabel(1))), number(plotWindow.bottom), number(plotWindow.top));
    // A single graph is described without a count. With three requests the text gives the number 3
    // and then the details of the last one only.
    const QString what = requests.size() == 1 ? QStringLiteral("Построен график: %1. ").arg(drawn)
                                              : QStringLiteral("Построено графиков: %1, последний: %2. ")
                                                    .arg(QString::number(requests.size()), drawn);
    return what + axes;
}

}  // namespace trigtest
