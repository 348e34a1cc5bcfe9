#include "ui/Form3.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/utf8Path.h"
#include "quiz/VariantBank.h"
#include "quiz/testAttempt.h"
#include "ui/BackgroundStep.h"
#include "ui/FocusRing.h"
#include "ui/PlotArea.h"
#include "ui/accessibility.h"
#include "ui/accessibleNames.h"
#include "ui/controls.h"
#include "ui/windowGeometry.h"

namespace trigtest {

namespace {

const QColor background(255, 255, 192);
const QColor blue(0, 0, 255);

QFont sansSerif(double points) { return namedFont(QStringLiteral("MS Sans Serif"), points); }

QFont corsiva(double points, QFont::Weight weight) {
    return namedFont(QStringLiteral("Monotype Corsiva"), points, weight, true);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto* label = placed(new QLabel(text, parent), QString::fromLatin1(name), geometry);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    // A label at the window's left edge keeps its first letter off it: a glyph that reaches
    // left of its start would be cut there.
    if (geometry.left() == 0) label->setContentsMargins(2, 0, 0, 0);
    return label;
}

// A box of the question sheet: no border, the window's background.
QLineEdit* addSheetText(QWidget* parent, const QString& name, QRect geometry) {
    QLineEdit* edit = makeTextBox(parent, name, QString(), geometry);
    edit->setFrame(false);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, background);
    edit->setPalette(palette);
    return edit;
}

QLineEdit* addCoefficient(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    QLineEdit* edit = makeTextBox(parent, QString::fromLatin1(name), text, geometry);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(sansSerif(24));
    // The 24 pt digits fill the box; Qt's text margins would cut them.
    edit->setTextMargins(0, 0, 0, 0);
    return edit;
}

void setBlue(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, blue);
    palette.setColor(QPalette::Text, blue);
    widget->setPalette(palette);
}

// The three boxes and fields of one question, as their rows stand in the sheet.
struct OptionPlace {
    int boxLeft;
    int fieldLeft;
    int top;
    int width;
};

struct QuestionLayout {
    const char* labelName;
    int labelTop;
    int labelHeight;
    std::array<OptionPlace, optionsPerQuestion> options;
};

// Questions 2 to 8, in order.
const std::array<QuestionLayout, boxedQuestionCount> questionLayouts{{
    {"Label2(1)", 1200, 375, {{{0, 240, 1680, 1215}, {1560, 1800, 1680, 1095}, {3120, 3360, 1680, 1095}}}},
    {"Label2(2)", 2040, 375, {{{0, 240, 2520, 1215}, {1560, 1920, 2520, 1095}, {3120, 3360, 2520, 1095}}}},
    {"Label2(3)", 2880, 255, {{{0, 240, 3240, 1215}, {1560, 1800, 3240, 1215}, {3120, 3360, 3240, 1095}}}},
    {"Label2(4)", 3600, 495, {{{0, 240, 4080, 4095}, {0, 240, 4440, 4095}, {0, 240, 4800, 4095}}}},
    {"Label2(5)", 5160, 495, {{{0, 240, 5640, 4095}, {0, 240, 6000, 4095}, {0, 240, 6360, 4095}}}},
    {"Label2(6)", 6720, 495, {{{0, 240, 7200, 1215}, {1560, 1800, 7200, 1215}, {3120, 3360, 7200, 1095}}}},
    {"Label2(7)", 7560, 495, {{{0, 240, 8040, 1215}, {1560, 1800, 8040, 1215}, {3120, 3360, 8040, 1095}}}},
}};

}  // namespace

// The window's contents at their fixed size, with the blue separator lines drawn on them.
class SheetSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

Form3::Form3(const AppContext& context, StartedAttempt attempt, std::string student, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_context(context),
      m_attempt(std::move(attempt)),
      m_student(std::move(student)) {
    // Before any control: a box's interface is made, and kept, at its first text.
    installAccessibility();
    setObjectName(QStringLiteral("Form3"));
    // Closing discards the attempt along with the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Прохождение тестирования"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(formFont());

    m_storeStep = new BackgroundStep(this);
    // The sheet keeps its size; on a screen too small for it the window scrolls over it, so
    // that every control can still be reached.
    m_sheet = new SheetSurface();
    m_sheet->setObjectName(QStringLiteral("sheet"));
    m_sheet->setFixedSize(twipsRect(0, 0, 14850, 9015).size());
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sheetScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->setWidget(m_sheet);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    buildSheet();
    buildPlotter();
    chainTabOrder();
    nameTestWindow(this);
    FocusRing::attach(this);
    showVariant();

    placeWindow(this, 2310, 2895, 14850, 9015);
    m_plot->setFocus();
}

void Form3::buildSheet() {
    auto* heading = addLabel(m_sheet, "Label1(1)", QStringLiteral("Вариант №"), twipsRect(600, 0, 1935, 495));
    heading->setFont(corsiva(18, QFont::Bold));
    setBlue(heading);

    // Wide enough for a generated variant's six digits, up to the sheet's right edge; a fixed
    // variant's number stands where it always did.
    m_texts[0] = addSheetText(m_sheet, QStringLiteral("Text1"), twipsRect(2520, 0, 1815, 495));
    m_texts[0]->setFont(corsiva(18, QFont::Bold));
    setBlue(m_texts[0]);
    // Only shows the attempt's number; the key is the one the attempt drew.
    m_texts[0]->setReadOnly(true);

    addLabel(m_sheet, "Label2(8)", fromUtf8(questionCaption(1)), twipsRect(0, 480, 4335, 255));
    QLineEdit* formula = m_texts[1] =
        addSheetText(m_sheet, QStringLiteral("Text2"), twipsRect(0, 720, 4335, 420));
    formula->setAlignment(Qt::AlignCenter);
    formula->setFont(sansSerif(13.5));

    m_texts[2] = addSheetText(m_sheet, QStringLiteral("Text3"), twipsRect(720, 1440, 3255, 285));
    m_texts[6] = addSheetText(m_sheet, QStringLiteral("Text7"), twipsRect(720, 2280, 3615, 285));

    for (int question = firstBoxedQuestion; question <= questionCount; ++question) {
        const QuestionLayout& layout =
            questionLayouts.at(static_cast<std::size_t>(question - firstBoxedQuestion));
        QLabel* caption = addLabel(m_sheet, layout.labelName, fromUtf8(questionCaption(question)),
                                   twipsRect(0, layout.labelTop, 4335, layout.labelHeight));
        // A caption that wraps needs a pixel or two more than its place for the last line's
        // descenders in the fonts Debian and Windows have; it gets them rather than losing them.
        caption->resize(caption->width(), std::max(caption->height(), caption->heightForWidth(caption->width())));
        for (int option = 1; option <= optionsPerQuestion; ++option) {
            const OptionPlace& place = layout.options.at(static_cast<std::size_t>(option - 1));
            const int checkNo = AnswerSheet::checkNoFor(question, option);
            auto* box = new QCheckBox(m_sheet);
            box->setObjectName(QStringLiteral("Check%1").arg(checkNo));
            box->setGeometry(twipsRect(place.boxLeft, place.top, 255, 255));
            m_checks.at(static_cast<std::size_t>(checkNo - 1)) = box;

            const int fieldNo = Variant::optionTextNo(question, option);
            m_texts.at(static_cast<std::size_t>(fieldNo - 1)) =
                addSheetText(m_sheet, QStringLiteral("Text%1").arg(fieldNo),
                             twipsRect(place.fieldLeft, place.top, place.width, 285));
        }
    }

    m_finish = makeButton(m_sheet, QStringLiteral("Command2"), QStringLiteral("Закончить  тест"),
                          twipsRect(840, 8520, 2775, 375));
    m_finish->setFont(corsiva(15.75, QFont::Normal));
    connect(m_finish, &QPushButton::clicked, this, &Form3::finishClicked);

    // Kept out of sight, below the client area. It only shows that the attempt is graded,
    // so nobody types into it or tabs onto it.
    m_marker = addSheetText(m_sheet, QStringLiteral("t260"), twipsRect(360, 9240, 1335, 375));
    m_marker->setReadOnly(true);
    m_marker->setFocusPolicy(Qt::NoFocus);
}

void Form3::buildPlotter() {
    const auto centred = Qt::AlignHCenter | Qt::AlignTop;
    addLabel(m_sheet, "Label7(0)", QStringLiteral("Ввод значения коэфициэнта сжатия по оси у"),
             twipsRect(5040, 0, 1455, 615), centred);
    addLabel(m_sheet, "Label3", QStringLiteral("Выбор типа  графика"), twipsRect(6720, 120, 975, 495), centred);
    addLabel(m_sheet, "Label7(1)", QStringLiteral("Ввод значения коэфициэнта сжатия по оси х"),
             twipsRect(7920, 0, 1335, 615), centred);
    addLabel(m_sheet, "Label7(2)", QStringLiteral("Ввод значения коэфициэнта смещения по оси х"),
             twipsRect(9600, 0, 1575, 615), centred);
    addLabel(m_sheet, "Label7(3)", QStringLiteral("Ввод значения коэфициэнта смещения по оси у"),
             twipsRect(11400, 0, 1575, 615), centred);
    QFont bold = font();
    bold.setBold(true);
    addLabel(m_sheet, "Label2(0)", QStringLiteral("Работа с  координатной  плоскостью"),
             twipsRect(13080, 0, 1455, 615), centred)
        ->setFont(bold);

    const QFont arial24 = namedFont(QStringLiteral("Arial"), 24);
    const QFont arial36 = namedFont(QStringLiteral("Arial"), 36);
    const QFont star = namedFont(QStringLiteral("Arial Black"), 30, QFont::Black);
    const QFont plus = namedFont(QStringLiteral("Arial Black"), 21.75, QFont::Black);
    // The formula row's symbols are single glyphs; wrapping would only push them out of their boxes.
    auto symbol = [this](const char* name, const QString& text, QRect geometry, const QFont& font,
                         Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
        QLabel* label = addLabel(m_sheet, name, text, geometry, alignment);
        label->setWordWrap(false);
        label->setFont(font);
    };
    symbol("Label1(0)", QStringLiteral("y="), twipsRect(4800, 960, 495, 735), arial24, centred);
    m_coefA = addCoefficient(m_sheet, "txt5", QStringLiteral("1"), twipsRect(5400, 960, 855, 615));
    symbol("Label5(0)", QStringLiteral("*"), twipsRect(6240, 960, 375, 615), star);
    symbol("Label4(0)", QStringLiteral("("), twipsRect(6480, 720, 375, 975), arial36);

    const std::array<const char*, 3> optionNames{"Option1", "Option2", "Option3"};
    const std::array<QString, 3> optionTexts{QStringLiteral("Синус"), QStringLiteral("Косунус"),
                                             QStringLiteral("Тангенс")};
    const std::array<QRect, 3> optionPlaces{twipsRect(6720, 840, 855, 255), twipsRect(6720, 1080, 975, 255),
                                            twipsRect(6720, 1320, 975, 255)};
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        // Same parent, auto-exclusive: exactly one kind is selected.
        auto* option = new QRadioButton(optionTexts.at(i), m_sheet);
        option->setObjectName(QString::fromLatin1(optionNames.at(i)));
        option->setGeometry(optionPlaces.at(i));
        m_options.at(i) = option;
    }
    m_options[0]->setChecked(true);

    symbol("Label4(3)", QStringLiteral("("), twipsRect(7680, 720, 375, 975), arial36);
    m_coefB = addCoefficient(m_sheet, "txt2", QStringLiteral("1"), twipsRect(7920, 960, 855, 615));
    symbol("Label5(2)", QStringLiteral("*"), twipsRect(8760, 960, 255, 615), star);
    symbol("Label4(1)", QStringLiteral("("), twipsRect(9000, 720, 375, 975), arial36);
    symbol("Label6", QStringLiteral("x"), twipsRect(9240, 960, 375, 615),
           namedFont(QStringLiteral("Arial"), 26.25), centred);
    symbol("Label5(3)", QStringLiteral("+"), twipsRect(9600, 960, 375, 735), plus);
    m_coefC = addCoefficient(m_sheet, "txt3", QStringLiteral("0"), twipsRect(9960, 960, 855, 615));
    symbol("Label4(2)", QStringLiteral(")))"), twipsRect(10920, 720, 735, 975), arial36);
    symbol("Label5(1)", QStringLiteral("+"), twipsRect(11640, 840, 375, 735), plus);
    m_coefD = addCoefficient(m_sheet, "txt6", QStringLiteral("0"), twipsRect(12000, 960, 855, 615));

    m_plotButton = makeButton(m_sheet, QStringLiteral("cmd1"), QStringLiteral("Построить  график"),
                              twipsRect(13080, 840, 1455, 495));
    m_plotButton->setFont(sansSerif(9.75));
    connect(m_plotButton, &QPushButton::clicked, this, &Form3::plotClicked);
    m_clearButton = makeButton(m_sheet, QStringLiteral("Comman3(0)"), QStringLiteral("Очистить"),
                               twipsRect(13080, 1440, 1455, 375));
    m_clearButton->setFont(sansSerif(9.75));

    m_plot = new PlotArea(m_sheet);
    m_plot->setGeometry(twipsRect(4680, 2040, 10095, 6855));
    m_plot->setFocusPolicy(Qt::StrongFocus);
    m_plot->setNoticePresenter(m_context.presenter);
    // The picture must never take the place of the records.
    if (LabStore* lab = m_context.lab) {
        m_plot->setPictureSaver([lab](const QString& path, std::string_view bytes) {
            return lab->saveOutside(pathFromUtf8(path.toStdString()), bytes);
        });
    }
    connect(m_clearButton, &QPushButton::clicked, m_plot, &PlotArea::clear);
}

void Form3::chainTabOrder() {
    // Reading order: each question's options, the finish, then the plotter as its row reads,
    // the plot area last, so that the first Tab from it, where the window opens, reaches the
    // first answer.
    QList<QWidget*> order(m_checks.begin(), m_checks.end());
    order << m_finish << m_coefA << m_options[0] << m_options[1] << m_options[2] << m_coefB << m_coefC
          << m_coefD << m_plotButton << m_clearButton << m_plot;
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // The sheet's boxes only show the variant; each answer's box already says its text, so
    // Tab passes them. A click still puts the cursor into them, and screen readers still
    // find them.
    for (QLineEdit* text : m_texts) text->setFocusPolicy(Qt::ClickFocus);
    // Tab stops at the selected kind alone, whichever it is; the arrows move among the kinds.
    auto tabToSelectedKind = [this] {
        for (QRadioButton* option : m_options)
            option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton* option : m_options) connect(option, &QRadioButton::toggled, this, tabToSelectedKind);
    tabToSelectedKind();
}

void Form3::showVariant() {
    if (!m_attempt.drawn) return;
    const DrawnVariant& drawn = *m_attempt.drawn;
    // As numberText writes a number, a blank for its sign, but always in whole digits: the
    // shortest form of a double would show identity 100000 as "1e+05".
    m_texts[0]->setText(QStringLiteral(" %1").arg(drawn.number));
    nameTestSheet(this, drawn);
    for (int fieldNo = 2; fieldNo <= 25; ++fieldNo) {
        QLineEdit* box = m_texts.at(static_cast<std::size_t>(fieldNo - 1));
        box->setText(fromUtf8(drawn.texts.field(fieldNo)));
        // From its first letter: with the cursor left at the end, a text a little wider than
        // its box would lose its start under the check box beside it.
        box->setCursorPosition(0);
    }
    m_marker->clear();
    for (QCheckBox* box : m_checks) box->setChecked(false);
}

FunctionKind Form3::selectedKind() const {
    if (m_options[1]->isChecked()) return FunctionKind::Cosine;
    if (m_options[2]->isChecked()) return FunctionKind::Tangent;
    return FunctionKind::Sine;
}

void Form3::plotClicked() {
    const PlotRequest request =
        makePlotRequest(selectedKind(), m_coefA->text().toStdString(), m_coefB->text().toStdString(),
                        m_coefC->text().toStdString(), m_coefD->text().toStdString());
    // The curve is drawn in one go and the window does not respond meanwhile.
    const BusyCursor busy;
    m_plot->plot(request);
}

void Form3::finishClicked() {
    AnswerSheet sheet;
    for (int checkNo = 1; checkNo <= boxCount; ++checkNo) {
        sheet.setTicked(checkNo, m_checks.at(static_cast<std::size_t>(checkNo - 1))->isChecked());
    }
    // The buttons wait while the attempt is stored, and Qt moves the focus off the one pressed to
    // the sheet's first box, the scroll area after it: the sheet is put back where the student
    // had it, before the notice as well as after.
    const auto keepScrolled = [this, across = m_scroll->horizontalScrollBar()->value(),
                               down = m_scroll->verticalScrollBar()->value()] {
        m_scroll->horizontalScrollBar()->setValue(across);
        m_scroll->verticalScrollBar()->setValue(down);
    };
    // A failure comes back as a notice with the marker unchanged, so the student may finish again.
    m_storeStep->startStoreStep(
        [lab = m_context.lab, attempt = m_attempt, graded = m_graded, sheet, student = m_student] {
            return lab->finishAttempt(attempt, graded, sheet, student);
        },
        [this, keepScrolled](const FinishOutcome& outcome) {
            m_graded = outcome.graded;
            if (m_graded) m_marker->setText(QStringLiteral("1"));
            keepScrolled();
            m_context.presenter->present(outcome.notice, this);
            if (outcome.endProgram && m_context.endProgram) m_context.endProgram();
        });
    keepScrolled();
}

void Form3::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A finish still being stored when the window goes is not shown on a closed window.
    m_storeStep->abandon();
}

void SheetSurface::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    auto line = [&painter](int x1, int y1, int x2, int y2, int width) {
        painter.setPen(QPen(blue, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
    };
    line(4560, 0, 4560, 14520, 3);
    line(4560, 720, 19200, 720, 2);
    for (int x : {6600, 7800, 9360, 11280}) line(x, 720, x, 0, 2);
    line(12960, 0, 12960, 2040, 4);
}

}  // namespace trigtest
