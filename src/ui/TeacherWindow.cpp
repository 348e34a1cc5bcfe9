/*
 * Builds the teacher's results window and ties its controls to data that is read, counted and
 * saved in background steps. reload() fetches a snapshot from the store, take() keeps it in
 * m_snapshot, recount() turns it into a TeacherView for the chosen period and class, and display()
 * spreads that view over the table models, the charts and the status line. A new period, class or
 * unfinished-attempts choice starts again from recount(), while a change made to the classes in
 * the store goes back through reload(). Saving and printing take either the rows on screen or the
 * whole period, as m_onlyShown says. Code run in a step works on copied values and the store
 * pointer; widgets are touched only before a step starts and in its closing callback.
 */
#include "ui/TeacherWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/quizShape.h"
#include "common/utf8Path.h"
#include "lab/FolderResultsStore.h"
#include "lab/resultsReportSource.h"
#include "report/journal.h"
#include "report/resultTables.h"
#include "report/saveFile.h"
#include "ui/BackgroundStep.h"
#include "ui/CellTextDelegate.h"
#include "ui/FrozenColumns.h"
#include "ui/TeacherTableModel.h"
#include "ui/accessibility.h"
#include "ui/reportPages.h"
#include "ui/shownTables.h"
#include "ui/teacherCharts.h"
#include "ui/windowGeometry.h"

namespace trigtest {

namespace {

// Periods are counted in local minutes, and this is 00:00 of the day on that scale. Adding 1439
// (23 × 60 + 59) gives the day's last minute, which is how period() closes a day.
long long firstMinute(const QDate& date) {
    return AttemptTime{date.year(), date.month(), date.day(), 0, 0, 0, 0}.localMinutes();
}

// Seconds are dropped: 14:05:30 lies 14 × 60 + 5 = 845 minutes after the day's first minute.
long long minuteOf(const QDateTime& at) {
    return firstMinute(at.date()) + at.time().hour() * 60 + at.time().minute();
}

// The way back from minuteOf(), exact to the minute; setPeriod() uses it to put a period's bounds
// into the two date fields.
QDateTime dateTimeOf(long long minute) {
    const AttemptTime t = minuteTime(minute);
    return {QDate(t.year, t.month, t.day), QTime(t.hour, t.minute)};
}

// Only a suggestion for the save dialog. Where the system names no documents folder the home
// folder stands in, so the suggested path is never a bare file name.
QString documentsFile(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

// The common set-up of all four tables. The view starts with single selection; buildControls()
// widens it for the tables whose rows can be put into a class.
QTableView* newTable(QWidget* parent, QAbstractItemModel* model, const QString& name) {
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    table->setItemDelegate(new CellTextDelegate(table));
    table->setModel(model);
    // Qt sorts at once by the header's current section when sorting is turned on, so the model is
    // set before this and the indicator is taken off right after it.
    table->setSortingEnabled(true);
    // No sort until the teacher asks for one: the order recorded.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    // Goes with the fixed row height below: a wrapped second line would have no room.
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Every row the same height: a hundred thousand rows are laid out without measuring each.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Follows the table's font, with 6 pixels to spare: a font 16 pixels high gives rows of 22.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setDefaultSectionSize(90);
    return table;
}

// Writes every row of the table in the order recorded, whatever search or sort is on screen;
// reportContent() uses htmlOfRows() when only the shown rows are wanted. Headings and cells are
// escaped, so a "<" or "&" in a name stays text and cannot break the markup.
QString htmlTable(const ShownTable& table) {
    // The heading is repeated on every page the table runs on, in a type a little smaller than the text's.
    QString html = "<table border='1' cellspacing='0' cellpadding='2' style='font-size:small; border-collapse:collapse'><thead><tr>";
    for (const QString& cell : table.header) html += "<th>" + cell.toHtmlEscaped() + "</th>";
    html += "</tr></thead>";
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        html += "<tr>";
        for (int column = 0; column < table.header.size(); ++column)
            html += "<td>" + table.text(row, column).toHtmlEscaped() + "</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

// What a hundred thousand results were made of takes longer than a frame to free: off it goes.
template <typename T>
void releaseOnWorker(std::shared_ptr<T> held) {
    // The lambda is mutable because reset() changes the pointer it captured. If someone else still
    // holds the data, such as a count running on the old snapshot, only this reference goes and
    // the last holder frees it. A null pointer starts no task.
    if (held) QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

// The status line's text is its description too: a screen reader hears "Итоги периода" and the totals.
void showStatus(QLabel* line, const QString& text) {
    line->setText(text);
    line->setAccessibleDescription(text);
}

// Draws the chart afresh through its paintChart() instead of grabbing the widget, so the picture's
// size and proportions do not depend on how large the chart is on screen.
template <typename Chart>
QImage chartImage(const Chart& chart, QSize size) {
    // Twice the pixels of the paper's drawing: sharp on a printer.
    QImage image(size * 2, QImage::Format_RGB32);
    // Lets the painter go on working in the chart's own units: a 520 × 260 chart is drawn in those
    // coordinates into 1040 × 520 pixels.
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(chart.font());
    chart.paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

}  // namespace

// What one read brings from the worker to take(). A null snapshot means the read or the login
// failed and error says why; with a snapshot the other fields keep their defaults.
struct TeacherWindow::Loaded {
    // Shared and const: the window keeps it while counts and printing read the same data on other
    // threads, with neither a copy nor a lock.
    std::shared_ptr<const ReportSnapshot> snapshot;
    QString error;
    // Makes take() ask for the password instead of reporting the error as a failed read.
    bool passwordNeeded = false;
    bool passwordTyped = false;  // the password asked was turned down
};

// Takes the read by value so the snapshot can be moved out, not copied. passwordTyped is false
// here even when a login has just succeeded: only a login turned down sets it, in
// askTeacherPassword().
TeacherWindow::Loaded TeacherWindow::loadedFrom(ResultsRead read) {
    if (!read.snapshot) return {nullptr, QString::fromStdString(read.error), read.passwordNeeded, false};
    return {std::make_shared<const ReportSnapshot>(std::move(*read.snapshot)), {}, false, false};
}

// What m_choosePdf holds from the start. askForPdf() takes an empty path as a cancelled dialog.
QString choosePdfWithDialog(const QString& title, const QString& suggestedPath) {
    return chooseFileToSave(title, suggestedPath, "Документы PDF (*.pdf);;Все файлы (*)", "pdf");
}

// The window keeps only a reference to this store, so the caller has to keep it alive longer than
// the window and its running steps.
TeacherWindow::TeacherWindow(ResultsStore& store, NoticePresenter& presenter, QDate today, QWidget* parent)
    : TeacherWindow(nullptr, &store, presenter, today, parent) {}

// Wraps the record store in a FolderResultsStore that belongs to the window, which is the case the
// destructor has to wait for.
TeacherWindow::TeacherWindow(RecordStore& store, NoticePresenter& presenter, QDate today, QWidget* parent)
    : TeacherWindow(std::make_unique<FolderResultsStore>(store), nullptr, presenter, today, parent) {}

// The other two constructors end here with exactly one of owned and store set. m_store is a
// reference and binds to *m_ownStore when store is null; members are initialised in the order
// declared, so the class has to declare m_ownStore first. The dialogs are kept as members and
// called through them, never directly.
TeacherWindow::TeacherWindow(std::unique_ptr<ResultsStore> owned, ResultsStore* store, NoticePresenter& presenter,
                             QDate today, QWidget* parent)
    : QWidget(parent),
      m_ownStore(std::move(owned)),
      m_store(store ? *store : *m_ownStore),
      m_presenter(presenter),
      m_today(today),
      m_chooseTable(chooseSaveFileWithDialog),
      m_choosePdf(choosePdfWithDialog),
      m_askTeacherPassword(askTeacherPasswordWithDialog),
      m_askStudentPassword(askStudentPasswordWithDialog),
      m_askClass(askClassWithDialog),
      m_askClassRename(askClassRenameWithDialog),
      m_askClassRemoval(askClassRemovalWithDialog) {
    // The program's own accessible parts, as the student's windows have them: the teacher's
    // window is often the first one opened.
    installAccessibility();
    setObjectName("TeacherWindow");
    setWindowTitle("Результаты тестирования");
    // Reading, counting, saving and changing each have a step object of their own, so a recount
    // and a file being saved, for example, do not share one.
    m_load = new BackgroundStep(this);
    m_count = new BackgroundStep(this);
    m_save = new BackgroundStep(this);
    m_change = new BackgroundStep(this);
    buildControls();
    nameControls();
    // Fits a 1280 × 720 screen with room for the taskbar, or is as wide as its controls need
    // where the screen has the room; on a smaller one (1366 × 768 at 150 %) as large as the
    // screen allows, its contents scrolled.
    QSize wanted(1200, 660);
    // Adds the width of a vertical scroll bar, or its appearance would take room from the controls
    // and bring a horizontal one too. With a minimum of 1300 and a bar of 14, 1200 × 660 grows to
    // 1314 × 660; the 0 leaves the height alone.
    if (const auto* content = findChild<QWidget*>("teacherContent"))
        wanted = wanted.expandedTo(QSize(content->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0));
    fitToScreen(this, wanted);
    // Comes last: it writes to m_status at once, and its callbacks fill the widgets made above.
    reload();
}

// The members, m_ownStore among them, are destroyed after this body, while a worker may still hold
// the raw pointer taken from m_store. A store passed in by the caller is not waited for, as it
// does not go away with the window.
TeacherWindow::~TeacherWindow() {
    // A step still running uses the store this window made for itself.
    if (m_ownStore) BackgroundStep::waitForStoreSteps();
}

// Makes the widgets first and connects them last, so filling the boxes and setting the first dates
// calls no handler. The object names matter beyond styling: the constructor and nameControls()
// find widgets by them.
void TeacherWindow::buildControls() {
    // Everything scrolls when the window is smaller than its controls need (a laptop at 150 %
    // leaves 911 × 485): the bottom row of buttons and the status line stay within reach, and
    // Tab brings each control into view.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("teacherScroll");
    // Lets the content grow with the window; without it the content would keep its own size and
    // leave the rest of a large window empty.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself out of the Tab order, so Tab goes from control to control.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    content->setObjectName("teacherContent");
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* layout = new QVBoxLayout(content);

    auto* periodRow = new QHBoxLayout;
    auto* spanLabel = new QLabel("&Период:", this);
    m_span = new QComboBox(this);
    m_span->setObjectName("periodSpan");
    // The order has to match the values of Span, because the box's index is cast to Span and back
    // in period(), setPeriod(), periodText() and the handler below. The first entry becomes the
    // current one, so the window opens on today.
    m_span->addItems(
        {"Сегодня", "Последние 7 дней", "Последние 30 дней", "Всё время", "Выбранные дни и часы"});
    // The buddy is what makes the label's underlined letter move the focus to the box; the same
    // holds for the other labels with "&".
    spanLabel->setBuddy(m_span);
    auto* fromLabel = new QLabel("&с", this);
    m_from = new QDateTimeEdit(QDateTime(m_today, QTime(0, 0)), this);
    m_from->setObjectName("periodFrom");
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat("dd.MM.yyyy HH:mm");
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel("п&о", this);
    m_to = new QDateTimeEdit(QDateTime(m_today, QTime(23, 59)), this);
    m_to->setObjectName("periodTo");
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat("dd.MM.yyyy HH:mm");
    toLabel->setBuddy(m_to);
    // Room for the whole date and time beside the calendar button.
    for (QDateTimeEdit* edit : {m_from, m_to})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("00.00.0000 00:00") + 48);
    m_unfinished = new QCheckBox("Незавер&шённые попытки", this);
    m_unfinished->setObjectName("showUnfinished");
    // The class beside the period, after the box as Tab goes: every tab and chart shows it.
    auto* classLabel = new QLabel("&Класс:", this);
    m_class = new QComboBox(this);
    m_class->setObjectName("classFilter");
    m_class->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Index 0 is every class, and the class names start at 1. shownClass(), fillClassFilter() and
    // the class dialogs all count on that.
    m_class->addItem("все");
    classLabel->setBuddy(m_class);
    m_toClass = new QPushButton("В класс…", this);
    m_toClass->setObjectName("assignClass");
    m_classes = new QPushButton("Классы…", this);
    m_classes->setObjectName("classesMenu");
    auto* classesMenu = new QMenu(m_classes);
    classesMenu->setObjectName("classesActions");
    QAction* renameClass = classesMenu->addAction("Переименовать класс…");
    renameClass->setObjectName("renameClass");
    QAction* removeClass = classesMenu->addAction("Удалить класс…");
    removeClass->setObjectName("removeClass");
    m_classes->setMenu(classesMenu);
    auto* searchLabel = new QLabel("Пои&ск:", this);
    m_search = new QLineEdit(this);
    m_search->setObjectName("studentSearch");
    m_search->setPlaceholderText("логин, фамилия или имя");
    m_search->setClearButtonEnabled(true);
    // Room for a surname however many controls share its row.
    m_search->setMinimumWidth(m_search->fontMetrics().horizontalAdvance("Константинопольский") + 40);
    searchLabel->setBuddy(m_search);
    periodRow->addWidget(spanLabel);
    periodRow->addWidget(m_span);
    periodRow->addWidget(fromLabel);
    periodRow->addWidget(m_from);
    periodRow->addWidget(toLabel);
    periodRow->addWidget(m_to);
    periodRow->addSpacing(12);
    periodRow->addWidget(m_unfinished);
    periodRow->addStretch(1);
    layout->addLayout(periodRow);
    // The class and the search on a row of their own: one row for all is wider than a laptop.
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(classLabel);
    classRow->addWidget(m_class);
    classRow->addWidget(m_toClass);
    classRow->addWidget(m_classes);
    classRow->addSpacing(24);
    classRow->addWidget(searchLabel);
    classRow->addWidget(m_search, 1);
    layout->addLayout(classRow);

    // The search looks at the login, the surname and the first name.
    m_results = new TeacherTableModel(this, {1, 2, 3});
    // Login, surname and first name start at column 0 here, one column earlier than in the
    // results; followSelection() below depends on the same difference.
    m_summary = new TeacherTableModel(this, {0, 1, 2});
    // No searched columns: the search box is not connected to this table, and chosenScope() leaves
    // the search out for it.
    m_items = new TeacherTableModel(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName("tables");
    m_resultsTable = newTable(m_tabs, m_results, "resultsTable");
    m_summaryTable = newTable(m_tabs, m_summary, "summaryTable");
    // Sorted by the model itself, as the other two: its index is a number with blanks.
    m_itemsTable = newTable(m_tabs, m_items, "itemsTable");
    // Who a row is about stays in view while the results scroll sideways.
    const QStringList who{"Логин", "Фамилия", "Имя", "Класс"};
    new FrozenColumns(m_resultsTable, who);
    new FrozenColumns(m_summaryTable, who);
    m_tabs->addTab(m_resultsTable, "&Результаты");
    m_tabs->addTab(m_summaryTable, "Сво&дка по ученикам");
    // The item tab: the test's statistics above its table.
    auto* itemsPage = new QWidget(m_tabs);
    auto* itemsLayout = new QVBoxLayout(itemsPage);
    itemsLayout->setContentsMargins(0, 4, 0, 0);
    m_statistics = new QLabel(itemsPage);
    m_statistics->setObjectName("testStatistics");
    m_statistics->setWordWrap(true);
    m_statistics->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_alphaWarning = new QLabel(itemsPage);
    m_alphaWarning->setObjectName("alphaWarning");
    m_alphaWarning->setWordWrap(true);
    m_alphaWarning->setStyleSheet("color: #b71c1c; font-weight: bold;");
    m_alphaWarning->hide();
    // newTable() made it a child of m_tabs, but here the tab's page is itemsPage with the table
    // inside. chosenLogins() allows for both kinds of page: the table itself, or a widget that
    // holds it.
    m_itemsTable->setParent(itemsPage);
    itemsLayout->addWidget(m_statistics);
    itemsLayout->addWidget(m_alphaWarning);
    itemsLayout->addWidget(m_itemsTable, 1);
    m_tabs->addTab(itemsPage, "&Анализ заданий");
    // The journal: students down, the lesson days across.
    auto* journalPage = new QWidget(m_tabs);
    auto* journalLayout = new QVBoxLayout(journalPage);
    journalLayout->setContentsMargins(0, 4, 0, 0);
    auto* journalTop = new QHBoxLayout;
    m_journalCaption = new QLabel(journalPage);
    m_journalCaption->setObjectName("journalCaption");
    m_journalCaption->setWordWrap(true);
    m_journalCaption->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* saveJournalButton = new QPushButton("Со&хранить журнал…", journalPage);
    saveJournalButton->setObjectName("saveJournal");
    journalTop->addWidget(m_journalCaption, 1);
    journalTop->addWidget(saveJournalButton, 0, Qt::AlignTop);
    m_journal = new TeacherTableModel(this, {1, 2, 3});
    m_journalTable = newTable(journalPage, m_journal, "journalTable");
    journalLayout->addLayout(journalTop);
    journalLayout->addWidget(m_journalTable, 1);
    m_tabs->addTab(journalPage, "&Журнал");
    // Rows are chosen for "В класс…": several at once.
    for (QTableView* table : {m_resultsTable, m_summaryTable, m_journalTable})
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* charts = new QWidget(splitter);
    auto* chartsLayout = new QVBoxLayout(charts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    m_gradeChart = new BarChart(charts);
    m_gradeChart->setObjectName("gradeChart");
    auto* variantRow = new QHBoxLayout;
    auto* variantLabel = new QLabel("&Вариант:", charts);
    m_variant = new QComboBox(charts);
    m_variant->setObjectName("questionVariant");
    // Index 0 is all variants, then each by its number, as ItemStats::variant counts them.
    m_variant->addItem("все варианты");
    for (int number = 1; number <= variantCount; ++number)
        m_variant->addItem(QString("вариант %1").arg(number));
    variantLabel->setBuddy(m_variant);
    variantRow->addWidget(variantLabel);
    variantRow->addWidget(m_variant, 1);
    m_questionChart = new BarChart(charts);
    m_questionChart->setObjectName("questionChart");
    m_studentChart = new AttemptsChart(charts);
    m_studentChart->setObjectName("studentChart");
    chartsLayout->addWidget(m_gradeChart, 1);
    chartsLayout->addLayout(variantRow);
    chartsLayout->addWidget(m_questionChart, 1);
    chartsLayout->addWidget(m_studentChart, 1);
    splitter->addWidget(m_tabs);
    splitter->addWidget(charts);
    // Extra width is shared 3 to 2: 100 pixels more give the tables about 60 and the charts about
    // 40.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_status);

    auto* buttons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of these calls is the order on
    // screen and of Tab. It captures by reference and must not be kept beyond this function.
    const auto button = [&](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* saveResults = button("Сохранить р&езультаты…", "saveResults");
    QPushButton* saveSummary = button("Сохранить сводк&у…", "saveSummary");
    QPushButton* saveItems = button("Сохранить ана&лиз…", "saveItems");
    m_setPassword = button("Сме&нить пароль ученика…", "setStudentPassword");
    // Only a school server gives the teacher access of their own.
    m_setPassword->setVisible(m_store.setsStudentPasswords());
    buttons->addStretch(1);
    // A clear choice for every save and print: the rows as shown (searched, sorted) or the whole period.
    m_onlyShown = new QCheckBox("&Только показанное", this);
    m_onlyShown->setObjectName("onlyShown");
    buttons->addWidget(m_onlyShown);
    QPushButton* print = button("Пе&чать…", "printReport");
    QPushButton* pdf = button("В P&DF…", "saveReportPdf");
    QPushButton* again = button("Обнов&ить", "reload");
    QPushButton* close = button("&Закрыть", "closeWindow");
    layout->addLayout(buttons);

    // The date fields can be edited only for the chosen-dates span. setPeriod() relies on the
    // recount here when it moves the box to another entry.
    connect(m_span, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool dates = static_cast<Span>(index) == Span::Chosen;
        m_from->setEnabled(dates);
        m_to->setEnabled(dates);
        recount();
    });
    // Each field recounts by itself, which is why setPeriod() silences both while it sets the
    // pair.
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, [this] { recount(); });
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, [this] { recount(); });
    connect(m_unfinished, &QCheckBox::toggled, this, [this] { recount(); });
    connect(m_class, &QComboBox::currentIndexChanged, this, [this] { recount(); });
    connect(m_toClass, &QPushButton::clicked, this, [this] { askClassForChosen(); });
    connect(renameClass, &QAction::triggered, this, [this] { askClassRename(); });
    connect(removeClass, &QAction::triggered, this, [this] { askClassRemoval(); });
    connect(saveJournalButton, &QPushButton::clicked, this, [this] { saveTable(Report::Journal); });
    // The search only hides rows inside the models. Nothing is counted again, so the charts, the
    // statistics and the status line still cover the whole period and class.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_results->setSearch(text);
        m_summary->setSearch(text);
        m_journal->setSearch(text);
    });
    connect(m_variant, &QComboBox::currentIndexChanged, this, [this] { showQuestionChart(); });
    // Shows a student's attempts when a row of the table becomes current. It needs the selection
    // model that setModel() made, so it is called after newTable(); another setModel() on the view
    // would bring a new selection model and lose this connection.
    const auto followSelection = [this](QTableView* table, int loginColumn) {
        // The table and column are captured by value, since the handler outlives this function.
        // The login is read through the view's own model, so it belongs to the row on screen after
        // a sort or a search. An invalid current row, as when a model is emptied, leaves the
        // student shown before.
        connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, table, loginColumn](const QModelIndex& current) {
                    if (current.isValid())
                        showStudent(table->model()->index(current.row(), loginColumn).data().toString());
                });
    };
    followSelection(m_resultsTable, 1);
    followSelection(m_summaryTable, 0);
    connect(saveResults, &QPushButton::clicked, this, [this] { saveTable(Report::Results); });
    connect(saveSummary, &QPushButton::clicked, this, [this] { saveTable(Report::Summary); });
    connect(saveItems, &QPushButton::clicked, this, [this] { saveTable(Report::Items); });
    connect(print, &QPushButton::clicked, this, [this] { askToPrint(); });
    connect(pdf, &QPushButton::clicked, this, [this] { askForPdf(); });
    connect(again, &QPushButton::clicked, this, [this] { reload(); });
    connect(m_setPassword, &QPushButton::clicked, this, [this] { askStudentPassword(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The span's handler was connected after its first entry became current and has not run, so
    // the fields are switched off by hand for the opening state.
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_studentChart->setAttempts("Попытки ученика", {},
                                "Выберите строку таблицы, чтобы увидеть попытки ученика.");
}

// Gives the controls the names and descriptions a screen reader speaks. It follows
// buildControls(), since it uses the widgets without checking them for null.
void TeacherWindow::nameControls() {
    m_span->setAccessibleName("Период");
    m_span->setAccessibleDescription("За какие дни показывать попытки");
    m_from->setAccessibleName("Начало периода");
    m_to->setAccessibleName("Конец периода");
    m_unfinished->setAccessibleName("Незавершённые попытки");
    m_unfinished->setAccessibleDescription(
        "Показывает в таблице результатов попытки, которые начаты и не завершены, со столбцом «Состояние»");
    m_search->setAccessibleName("Поиск ученика");
    m_search->setAccessibleDescription(
        "Оставляет в таблицах учеников, у которых логин, фамилия или имя содержат этот текст");
    m_resultsTable->setAccessibleName("Таблица результатов");
    m_summaryTable->setAccessibleName("Сводка по ученикам");
    m_itemsTable->setAccessibleName("Анализ заданий");
    m_variant->setAccessibleName("Вариант для диаграммы заданий");
    m_class->setAccessibleName("Класс");
    m_class->setAccessibleDescription("Какой класс показывать во всех таблицах и диаграммах");
    m_toClass->setAccessibleName("В класс");
    m_toClass->setAccessibleDescription(
        "Переводит учеников выбранных строк таблицы в класс или убирает их из класса");
    m_classes->setAccessibleName("Классы");
    m_classes->setAccessibleDescription("Переименовать или удалить класс");
    m_journalTable->setAccessibleName("Журнал");
    // This button has no member of its own, so it is found by its object name; renaming it in
    // buildControls() without changing this line would call through a null pointer.
    findChild<QPushButton*>("saveJournal")->setAccessibleName("Сохранить журнал");
    m_status->setAccessibleName("Итоги периода");
    m_onlyShown->setAccessibleName("Только показанное");
    m_onlyShown->setAccessibleDescription(
        "Сохраняет и печатает строки, оставленные поиском, в показанном порядке; без отметки — весь период");
    m_setPassword->setAccessibleDescription("Задаёт ученику новый пароль на сервере школы");
    // Runs over every button, those named above included, and takes the name from the visible
    // text: "Сохранить р&езультаты…" becomes "Сохранить результаты". A name set earlier for a
    // button lasts only if it equals this one.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAccessibleName(button->text().remove('&').remove("…"));
}

// Turns the choice in the span box into first and last minute, both within the period. The
// ready-made spans count from m_today, the day given to the constructor, and not from the clock.
// Chosen dates may come out reversed, so callers check periodProblem() first.
Period TeacherWindow::period() const {
    switch (static_cast<Span>(m_span->currentIndex())) {
        case Span::Today:
            return {firstMinute(m_today), firstMinute(m_today) + 1439};
        case Span::Week:
            // Six days back plus today make seven: if today is the 10th, the period runs from
            // 00:00 on the 4th to 23:59 on the 10th.
            return {firstMinute(m_today.addDays(-6)), firstMinute(m_today) + 1439};
        case Span::Month:
            // Likewise 29 days back and today: on the 30th of a month it starts on the 1st.
            return {firstMinute(m_today.addDays(-29)), firstMinute(m_today) + 1439};
        case Span::All:
            // No bound on either side; setPeriod() recognises such a period by limited().
            return {};
        case Span::Chosen:
            break;
    }
    return {minuteOf(m_from->dateTime()), minuteOf(m_to->dateTime())};
}

// Shows a given period in the controls, with one recount for the change rather than one for each
// field.
void TeacherWindow::setPeriod(const Period& period) {
    if (!period.limited()) {
        m_span->setCurrentIndex(static_cast<int>(Span::All));
        return;
    }
    // Without the blockers the first setDateTime() would recount with the new start and the old
    // end, a pair nobody asked for and possibly a reversed one.
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    // A period without a start shows the earliest moment the field can hold, and on the next line
    // one without an end runs to the end of today.
    m_from->setDateTime(period.from ? dateTimeOf(*period.from) : m_from->minimumDateTime());
    m_to->setDateTime(period.to ? dateTimeOf(*period.to) : QDateTime(m_today, QTime(23, 59)));
    // A combo box sends no signal when it is set to the index it already has, so the recount is
    // called directly here; in the other branch the span's handler does it and enables the fields
    // as well.
    if (m_span->currentIndex() == static_cast<int>(Span::Chosen)) {
        recount();
    } else {
        m_span->setCurrentIndex(static_cast<int>(Span::Chosen));
    }
}

// The same cases as period(), in words for the status line, titles and notices. The offsets of 6
// and 29 days have to stay equal in both, or the text would name other days than those counted.
QString TeacherWindow::periodText() const {
    const auto day = [](const QDate& date) { return date.toString("dd.MM.yyyy"); };
    switch (static_cast<Span>(m_span->currentIndex())) {
        case Span::Today:
            return "сегодня, " + day(m_today);
        case Span::Week:
            return "с " + day(m_today.addDays(-6)) + " по " + day(m_today);
        case Span::Month:
            return "с " + day(m_today.addDays(-29)) + " по " + day(m_today);
        case Span::All:
            return "всё время";
        case Span::Chosen:
            break;
    }
    const auto minute = [](const QDateTime& at) { return at.toString("dd.MM.yyyy HH:mm"); };
    return "с " + minute(m_from->dateTime()) + " по " + minute(m_to->dateTime());
}

// Whether everything asked for has reached the screen: no read, no count, no sort or search in
// these three tables, no change of classes. A file being saved or a student's password being
// changed is not waited for.
bool TeacherWindow::isSettled() const {
    return !m_loading && !m_counting && !m_results->isBusy() && !m_summary->isBusy() &&
           !m_journal->isBusy() && !m_changingClasses;
}

// Starts a fresh read, whose result goes to take(). The tables and charts keep what they show
// until then.
void TeacherWindow::reload() {
    m_loading = true;
    showStatus(m_status, "Чтение результатов…");
    // The worker gets a pointer to the store and not the window, whose widgets belong to the GUI
    // thread.
    ResultsStore* store = &m_store;
    m_load->startStoreStep([store] { return loadedFrom(store->readResults()); },
                           [this](const Loaded& loaded) { take(loaded); });
}

// The end of both reloading and logging in. A wanted password is dealt with first, then a new
// snapshot is put in place, and a plain failure is reported. On a failure m_snapshot, the tables
// and the charts stay as the last good read left them.
void TeacherWindow::take(const Loaded& loaded) {
    m_loading = false;
    m_loadError = loaded.error;
    // A login turned down is reported and then asked for again with the server's reason; a first
    // request gets the general explanation. The round through askTeacherPassword() and back goes
    // on until the store opens, another error comes or the dialog is cancelled.
    if (loaded.passwordNeeded) {
        if (loaded.passwordTyped) m_presenter.present({m_loadError.toStdString(), "Пароль учителя"}, this);
        askTeacherPassword(loaded.passwordTyped ? loaded.error
                                                : QString("Результаты на сервере школы открываются паролем учителя."));
        return;
    }
    // The new snapshot takes its place before the old one is handed over to be freed. A count
    // still running on the old one holds its own reference and is not disturbed.
    if (loaded.snapshot) releaseOnWorker(std::exchange(m_snapshot, loaded.snapshot));
    // Has to come before recount(), which reads the chosen class from this box.
    if (loaded.snapshot) fillClassFilter();
    if (!loaded.snapshot) {
        showStatus(m_status, m_loadError);
        m_presenter.present({m_loadError.toStdString(), "Результаты тестирования"}, this);
        return;
    }
    recount();
}

// Asks for the password, then opens the store and reads it in one step, so the read cannot start
// before the login is through. Cancelling starts nothing and leaves a hint in the status line.
void TeacherWindow::askTeacherPassword(const QString& reason) {
    const std::optional<QString> typed = m_askTeacherPassword(this, reason);
    if (!typed) {
        m_loadError = "Результаты не прочитаны: сервер школы ждёт пароль учителя. Нажмите «Обновить», чтобы ввести его.";
        showStatus(m_status, m_loadError);
        return;
    }
    m_loading = true;
    showStatus(m_status, "Подключение к серверу школы…");
    ResultsStore* store = &m_store;
    // The password is held through a shared pointer so that copies of this callable, if made,
    // share one string and the overwriting after use reaches it.
    m_load->startStoreStep(
        [store, password = std::make_shared<std::string>(typed->toStdString())] {
            const TeacherLogin opened = store->open(*password);
            // Used once, and not left behind in this copy's memory.
            std::fill(password->begin(), password->end(), '\0');
            // The final true marks a password that was typed and refused. If the store still wants
            // one, take() asks again; for another error it reports a failed read.
            if (!opened.ok) return Loaded{nullptr, QString::fromStdString(opened.error), opened.passwordNeeded, true};
            return loadedFrom(store->readResults());
        },
        [this](const Loaded& loaded) { take(loaded); });
}

// Hands the dialog the login last chosen in a table, which may be empty. The store's message is
// shown whether or not the change succeeded, and the results are not read again.
void TeacherWindow::askStudentPassword() {
    const std::optional<StudentPasswordRequest> request = m_askStudentPassword(this, m_student);
    if (!request) return;
    ResultsStore* store = &m_store;
    // The login and password are copied out of the request first, since it is gone by the time the
    // worker runs.
    m_change->startStoreStep(
        [store, login = request->login.toStdString(),
         password = std::make_shared<std::string>(request->password.toStdString())] {
            StudentPasswordChange change = store->setStudentPassword(login, *password);
            std::fill(password->begin(), password->end(), '\0');
            return change;
        },
        [this](const StudentPasswordChange& change) {
            m_presenter.present({change.message, "Новый пароль ученика"}, this);
        });
}

// Empty text means the period can be used. Only chosen dates can be reversed; an equal start and
// end is allowed and covers that single minute. Counting, saving and printing all ask here before
// they start.
QString TeacherWindow::periodProblem() const {
    if (static_cast<Span>(m_span->currentIndex()) != Span::Chosen || m_from->dateTime() <= m_to->dateTime()) return {};
    const auto minute = [](const QDateTime& at) { return at.toString("dd.MM.yyyy HH:mm"); };
    return "Начало периода («с» " + minute(m_from->dateTime()) + ") позже его конца («по» " + minute(m_to->dateTime()) +
           "): период не показан, выберите его начало и конец заново.";
}

// Counts the view anew from the snapshot in memory, without reading the store.
void TeacherWindow::recount() {
    // A control may change before the first read is done. Nothing is lost by returning, as take()
    // recounts once the snapshot is there.
    if (!m_snapshot) return;
    // Refused as the command line refuses --from after --to, rather than shown as no results.
    if (const QString problem = periodProblem(); !problem.isEmpty()) {
        m_results->setTable({});
        m_summary->setTable({});
        m_items->setTable({});
        showStatus(m_status, problem);
        return;
    }
    // Set before the step and cleared just before display(), so isSettled() stays false while a
    // count is under way.
    m_counting = true;
    // The controls are read here, on the GUI thread, and only their values go to the worker. The
    // shared pointer keeps this snapshot alive if a reload replaces m_snapshot in the meantime.
    const std::shared_ptr<const ReportSnapshot> snapshot = m_snapshot;
    const Period shown = period();
    const bool withUnfinished = m_unfinished->isChecked();
    const std::optional<std::string> inClass = shownClass();
    m_count->start(
        [snapshot, shown, withUnfinished, inClass] {
            return std::make_shared<TeacherView>(makeTeacherView(*snapshot, shown, withUnfinished, inClass));
        },
        [this](const std::shared_ptr<TeacherView>& view) {
            m_counting = false;
            display(view);
        });
}

// Puts a finished count on screen. The old view is replaced first, because showQuestionChart() and
// showStudent() below read m_view and would otherwise draw the previous period.
void TeacherWindow::display(std::shared_ptr<TeacherView> view) {
    releaseOnWorker(std::exchange(m_view, std::move(view)));
    // The rows move into the models; the view keeps what the charts need.
    m_results->setTable(std::move(m_view->results));
    m_summary->setTable(std::move(m_view->summary));
    m_items->setTable(std::move(m_view->items));
    m_journal->setTable(std::move(m_view->journal));
    m_journalCaption->setText(journalCaption());
    const QString statistics = "Статистика теста за период: " + statisticsText(m_view->statistics);
    m_statistics->setText(statistics);
    const QString warning = QString::fromStdString(alphaWarning(m_view->statistics));
    m_alphaWarning->setText(warning);
    m_alphaWarning->setVisible(!warning.isEmpty());
    // The move above left the view's heading row without dependable contents, so it is copied
    // back. table() gives the table last set, which makes this right even while the model is still
    // sorting it on a worker.
    m_view->results.header = m_results->table().header;

    // The counts feed both the chart and the status line, where the attempts begun are results
    // plus unfinished ones: 20 results and 3 unfinished make 23.
    const GradeCounts& grades = m_view->grades;
    QList<BarChart::Bar> gradeBars;
    for (int grade = lowestGrade; grade <= highestGrade; ++grade) {
        gradeBars.push_back({QString("«%1»").arg(grade), static_cast<double>(grades.of(grade)),
                             QString::number(grades.of(grade)), gradeColour(grade)});
    }
    // The largest count sets the height of the scale: counts of 4, 7 and 3 give 7. With no results
    // at all the chart gets an empty list and shows its message instead of bars of zero.
    std::size_t most = 0;
    for (int grade = lowestGrade; grade <= highestGrade; ++grade) most = std::max(most, grades.of(grade));
    m_gradeChart->setBars("Оценки за период", grades.total() == 0 ? QList<BarChart::Bar>() : gradeBars,
                          static_cast<double>(most), "За этот период результатов нет.");
    showQuestionChart();
    // The chosen student outlives a recount, so the same person's chart is drawn again for the new
    // period. With nobody chosen yet this leaves the prompt set in buildControls().
    showStudent(m_student);

    // Begun: every result of the period and every attempt begun in it and never finished.
    QString status = QString(
                         "Период: %1. Начато попыток: %2, из них не завершено: %3. Результатов: %4, из них с "
                         "подробностями: %5. %6")
                         .arg(periodText())
                         .arg(grades.total() + m_view->unfinished)
                         .arg(m_view->unfinished)
                         .arg(grades.total())
                         .arg(m_view->detailed)
                         .arg(QString::fromStdString(gradeCountsText(grades)));
    // This number belongs to the snapshot as a whole and stays the same whichever period or class
    // is shown.
    if (m_snapshot && m_snapshot->detailsLeftOut > 0) {
        status += QString(
                      ". В журнале попыток пропущено строк: %1 (повреждены или не подходят ни к одному "
                      "результату)")
                      .arg(m_snapshot->detailsLeftOut);
    }
    if (const std::optional<std::string> inClass = shownClass())
        status = "Класс: " + QString::fromStdString(*inClass) + ". " + status;
    showStatus(m_status, status + ".");
}

// Draws the question shares of the chosen variant from the counted view, so switching variants
// needs no recount. Before the first view there is nothing to draw.
void TeacherWindow::showQuestionChart() {
    if (!m_view) return;
    // The index is the variant number itself, with 0 for all variants together, and is compared
    // with item.variant as it stands.
    const int variant = m_variant->currentIndex();
    QList<BarChart::Bar> bars;
    std::size_t attempts = 0;
    for (const ItemStats& item : m_view->itemStats) {
        if (item.variant != variant) continue;
        // The largest number of attempts at any question tells whether there is data at all; if it
        // stays 0, the message replaces the bars.
        attempts = std::max(attempts, item.attempts);
        const QString share = QString::fromStdString(shareText(item.right, item.attempts));
        // Three right of four make a bar of 0.75 on a scale that ends at 1.0. A question without
        // attempts gets 0.0, which also avoids dividing by zero, and an empty share is written as
        // a dash.
        bars.push_back(
            {QString("№%1").arg(item.question),
             item.attempts == 0 ? 0.0 : static_cast<double>(item.right) / static_cast<double>(item.attempts),
             share.isEmpty() ? "—" : share, QColor(21, 101, 192)});
    }
    const QString title = QString("Доля верных ответов, %1").arg(m_variant->currentText());
    m_questionChart->setBars(title, attempts == 0 ? QList<BarChart::Bar>() : bars, 1.0,
                             "Попыток с подробностями за этот период нет.");
}

// Draws one student's attempts from the counted view.
void TeacherWindow::showStudent(const QString& login) {
    // Kept even if nothing can be drawn yet: the next display() draws this student, and
    // askStudentPassword() passes the login to its dialog.
    m_student = login;
    if (!m_view || login.isEmpty()) return;
    QList<AttemptsChart::Point> points;
    const auto found = m_view->attemptsOf.constFind(login);
    // A student with no attempts in the view still gets the chart's title, with a message in place
    // of points. Without a known name the title has the login alone.
    if (found != m_view->attemptsOf.constEnd()) {
        for (const StudentAttempt& attempt : *found)
            points.push_back({attempt.when, attempt.score, attempt.grade});
    }
    const QString name = m_view->nameOf.value(login);
    const QString who = name.isEmpty() ? login : name + " (" + login + ")";
    m_studentChart->setAttempts("Попытки: " + who + ", верно из " + QString::number(highestScore), points,
                                "У этого ученика нет попыток с подробностями за этот период.");
}

// Saves one table either as shown, through saveShownTable(), or for the whole period and class
// through the store. The period is checked before the dialog, so nobody chooses a file for a
// period that will be refused.
void TeacherWindow::saveTable(Report report) {
    const QString title = report == Report::Results   ? "Сохранить результаты"
                          : report == Report::Summary ? "Сохранить сводку"
                          : report == Report::Journal ? "Сохранить журнал"
                                                      : "Сохранить анализ заданий";
    if (const QString problem = periodProblem(); !problem.isEmpty()) {
        m_presenter.present({problem.toStdString(), title.toStdString()}, this);
        return;
    }
    const QString path = m_chooseTable(
        title, report == Report::Journal ? documentsFile("журнал.xlsx") : suggestedReportPath(report));
    // An empty path means the dialog was cancelled, and nothing is reported.
    if (path.isEmpty()) return;
    if (m_onlyShown->isChecked()) {
        saveShownTable(report, title, path);
        return;
    }
    ResultsStore* store = &m_store;
    // The results as shown: with the unfinished attempts when they are on screen.
    // The class shown, and only it, as on screen.
    const ReportOptions shown(period(), report == Report::Results && m_unfinished->isChecked(), shownClass());
    // The options were fixed at the click and travel by value, so changing the period or class
    // while the file is made does not change its rows.
    m_save->startStoreStep(
        [store, report, path, shown] {
            return exportReport(resultsReportSource(*store), report, path.toStdString(), shown);
        },
        [this, title, path](const ExportOutcome& outcome) {
            const QString text =
                outcome.ok ? QString("Сохранено строк: %1 (весь период: %3) — %2").arg(outcome.rows).arg(path).arg(periodText())
                           : QString::fromStdString(outcome.error);
            m_presenter.present({text.toStdString(), title.toStdString(), Notice::Buttons::Ok,
                                 outcome.ok ? Notice::Icon::Information : Notice::Icon::Warning},
                                this);
        });
}

// Says in words which rows a file or printout holds, for the notices and the printed page. It
// reads the controls, so saveShownTable() takes the text when the save starts and not when it
// ends.
QString TeacherWindow::chosenScope(Report report) const {
    if (!m_onlyShown->isChecked()) return "весь период: " + periodText();
    const QTableView* table = report == Report::Journal ? m_journalTable
                              : report == Report::Summary ? m_summaryTable
                              : report == Report::Items ? m_itemsTable
                                                        : m_resultsTable;
    // The section is -1 while no column is sorted by, as newTable() leaves it; the heading then
    // stays empty.
    const int column = table->horizontalHeader()->sortIndicatorSection();
    const QString sorted = column >= 0 ? table->model()->headerData(column, Qt::Horizontal).toString() : QString();
    // The item analysis has no search.
    const QString search = report == Report::Items ? QString() : m_search->text();
    return "что показано: " +
           shownChoiceText(search, sorted, table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder);
}

// Saves the rows the model shows. They are taken and turned into the file's bytes on the GUI
// thread, where the model lives; only the writing goes to a worker.
void TeacherWindow::saveShownTable(Report report, const QString& title, const QString& path) {
    const TeacherTableModel* model = report == Report::Journal ? m_journal
                                     : report == Report::Summary ? m_summary
                                     : report == Report::Items ? m_items
                                                               : m_results;
    const QString sheet = report == Report::Journal ? "Журнал"
                          : report == Report::Summary ? "Сводка"
                          : report == Report::Items ? "Анализ заданий"
                                                    : "Результаты";
    // The first row is the heading, so the notice counts one fewer: 31 rows here are reported as
    // 30 saved.
    const std::vector<CsvRow> rows = shownRows(*model);
    QString error;
    std::optional<std::string> bytes = tableFileBytes(rows, path, sheet, error);
    if (!bytes) {
        m_presenter.present({error.toStdString(), title.toStdString()}, this);
        return;
    }
    // The bytes are moved into a shared constant string, so the step can be copied without copying
    // a large file's contents.
    ResultsStore* store = &m_store;
    m_save->startStoreStep(
        [store, path, bytes = std::make_shared<const std::string>(std::move(*bytes))] {
            return store->saveOutside(pathFromUtf8(path.toStdString()), *bytes);
        },
        [this, title, path, count = rows.size() - 1, scope = chosenScope(report)](const SaveResult& saved) {
            // Despite its name pdfProblem() only puts a SaveResult into words, so it serves the
            // tables too.
            if (const std::optional<QString> problem = pdfProblem(path, saved)) {
                m_presenter.present({problem->toStdString(), title.toStdString()}, this);
                return;
            }
            const QString text = QString("Сохранено строк: %1 (%2) — %3").arg(count).arg(scope).arg(path);
            m_presenter.present(
                {text.toStdString(), title.toStdString(), Notice::Buttons::Ok, Notice::Icon::Information}, this);
        });
}

// Gathers all that a printout needs into one value. It reads widgets and models and so has to run
// on the GUI thread; the pages can then be drawn from the result on a worker.
ReportContent TeacherWindow::reportContent() const {
    ReportContent content;
    content.font = font();
    const QSize chartSize(520, 260);
    // The name given to each picture has to equal the src of its img tag below, as that is how the
    // document finds it.
    content.images.emplace_back(QUrl("chart:grades"), chartImage(*m_gradeChart, chartSize));
    content.images.emplace_back(QUrl("chart:questions"), chartImage(*m_questionChart, chartSize));
    QString html = "<h2>Результаты тестирования</h2>";
    html += "<p>" + m_status->text().toHtmlEscaped() + "</p>";
    html += "<p>Напечатано " + chosenScope(Report::Results).toHtmlEscaped() + ".</p>";
    html += "<p><img src='chart:grades' width='520' height='260'></p>";
    html += "<p><img src='chart:questions' width='520' height='260'></p>";
    // The student's chart is printed only when it has points, so neither the prompt nor the "no
    // attempts" message goes on paper.
    if (!m_studentChart->points().isEmpty()) {
        content.images.emplace_back(QUrl("chart:student"), chartImage(*m_studentChart, chartSize));
        html += "<p><img src='chart:student' width='520' height='260'></p>";
    }
    html += "<h3>Сводка по ученикам</h3>" +
            (m_onlyShown->isChecked() ? htmlOfRows(shownRows(*m_summary)) : htmlTable(m_summary->table()));
    html += "<h3>Статистика теста</h3><p>" + m_statistics->text().toHtmlEscaped() + "</p>";
    if (!m_alphaWarning->text().isEmpty())
        html += "<p><b>" + m_alphaWarning->text().toHtmlEscaped() + "</b></p>";
    content.html = html;
    // The item analysis's eleven columns and the full results table: drawn row by row across
    // landscape pages, since a portrait page breaks the headings inside their words and a
    // hundred thousand rows are too many for a text document.
    content.itemsTitle = "Анализ заданий за период: " + periodText();
    content.tableTitle = "Результаты за период: " + periodText();
    // Prefers the snapshot carried by the view and falls back to the one last read. The content
    // shares ownership, so a reload during a long print does not take the data away.
    content.snapshot = m_view && m_view->shownSnapshot ? m_view->shownSnapshot : m_snapshot;
    const std::optional<std::string> inClass = shownClass();
    content.className = inClass;
    content.journalTitle =
        (inClass ? "Журнал класса " + QString::fromStdString(*inClass) : QString("Журнал")) + " за период: " +
        periodText() + " (в клетке дня — лучшая оценка за день)";
    content.period = period();
    content.withUnfinished = m_unfinished->isChecked();
    // Filled only for the "only what is shown" choice; otherwise these stay unset, and the
    // snapshot with the period, class and unfinished flag describes the rows.
    if (m_onlyShown->isChecked()) {
        content.shownItems = shownRows(*m_items);
        content.shownJournal = shownRows(*m_journal);
        content.shownResults = shownRows(*m_results);
    }
    return content;
}

// Draws on the calling thread and returns when the pages are done, unlike askToPrint(), which
// leaves the drawing to a worker.
void TeacherWindow::printReport(QPagedPaintDevice& device) const { printReportPages(device, reportContent()); }

// No value means the file was saved. A path inside the store's folder is told apart first, since
// its message asks for another folder; other failures quote the reason given.
std::optional<QString> TeacherWindow::pdfProblem(const QString& path, const SaveResult& saved) {
    if (saved.status == SaveResult::Status::IntoStore) {
        return "Не удалось записать файл «" + path +
               "»: отчёт нельзя сохранить в папку с файлами программы, выберите другую папку.";
    }
    if (!saved.saved()) return "Не удалось записать файл «" + path + "»: " + QString::fromStdString(saved.reason) + ".";
    return std::nullopt;
}

// Makes and saves the report on the calling thread and returns the problem text instead of showing
// a notice; askForPdf() does the same work in background steps.
std::optional<QString> TeacherWindow::writePdf(const QString& path) const {
    // Made in memory, then saved the way the tables are: in one step, and never into the store.
    const QByteArray bytes = reportPdf(reportContent());
    return pdfProblem(path, m_store.saveOutside(pathFromUtf8(path.toStdString()),
                                                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

// Nothing is gathered or drawn until the teacher accepts the print dialog.
void TeacherWindow::askToPrint() {
    if (const QString problem = periodProblem(); !problem.isEmpty()) {
        m_presenter.present({problem.toStdString(), "Печать результатов"}, this);
        return;
    }
    // Shared because the worker goes on painting on the printer after this function, and the
    // dialog that used it, are gone.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    dialog.setWindowTitle("Печать результатов");
    if (dialog.exec() != QDialog::Accepted) return;
    // Thousands of pages take a while: painted on a worker, as a printer may be.
    m_save->start(
        [printer, content = reportContent()] {
            printReportPages(*printer, content);
            return true;
        },
        [](bool) {});
}

// Makes a PDF in two steps, drawing and then writing, and reports once at the end.
void TeacherWindow::askForPdf() {
    if (const QString problem = periodProblem(); !problem.isEmpty()) {
        m_presenter.present({problem.toStdString(), "Сохранить отчёт в PDF"}, this);
        return;
    }
    const QString path = m_choosePdf("Сохранить отчёт в PDF", documentsFile("результаты.pdf"));
    if (path.isEmpty()) return;
    // Asked before the drawing, so a forbidden folder is refused at once and not after thousands
    // of pages. The save can still answer IntoStore, which pdfProblem() words the same way.
    if (m_store.reachesStore(path.toStdString())) {
        m_presenter.present(
            {"Не удалось записать файл «" + path.toStdString() +
                 "»: отчёт нельзя сохранить в папку с файлами программы, выберите другую папку.",
             "Сохранить отчёт в PDF"},
            this);
        return;
    }
    // Thousands of pages take a while: made on a worker, then saved on the store's.
    m_save->start([content = reportContent()] { return reportPdf(content); },
                  [this, path](const QByteArray& bytes) {
                      ResultsStore* store = &m_store;
                      m_save->startStoreStep(
                          [store, path, bytes] {
                              // The view points into the lambda's own copy of the bytes, which
                              // lives as long as the call does.
                              return store->saveOutside(pathFromUtf8(path.toStdString()),
                                                        std::string_view(bytes.constData(),
                                                                         static_cast<std::size_t>(bytes.size())));
                          },
                          [this, path](const SaveResult& saved) {
                              const std::optional<QString> problem = pdfProblem(path, saved);
                              m_presenter.present({problem ? problem->toStdString()
                                                           : "Отчёт сохранён (" + chosenScope(Report::Results).toStdString() +
                                                                 ") — " + path.toStdString(),
                                                   "Сохранить отчёт в PDF", Notice::Buttons::Ok,
                                                   problem ? Notice::Icon::Warning : Notice::Icon::Information},
                                                  this);
                          });
                  });
}

// No value means every class: either "все" at index 0 or no current entry at all. Counting, saving
// and printing all take the class from here.
std::optional<std::string> TeacherWindow::shownClass() const {
    if (m_class->currentIndex() <= 0) return std::nullopt;
    return m_class->currentText().toStdString();
}

// Rebuilds the class box from the new snapshot and keeps the choice where it can. It needs
// m_snapshot, so take() calls it only after putting one in place. A wanted name not found gives
// -1, which is raised to 0, every class.
void TeacherWindow::fillClassFilter() {
    const QString wanted =
        m_classAfterReload.value_or(m_class->currentIndex() > 0 ? m_class->currentText() : QString());
    // Used once: a name left here would override the teacher's own choice at the next reload.
    m_classAfterReload.reset();
    // Clearing and refilling changes the current entry several times, and each change would start
    // a recount; take() makes a single one afterwards.
    const QSignalBlocker quiet(m_class);
    m_class->clear();
    m_class->addItem("все");
    for (const std::string& name : m_snapshot->classes.names())
        m_class->addItem(QString::fromStdString(name));
    // A class gone (renamed away or emptied) leaves every class shown.
    m_class->setCurrentIndex(std::max(0, m_class->findText(wanted)));
    const bool any = m_class->count() > 1;
    // With "все" alone in the box there is no class to rename or remove.
    for (QAction* action : m_classes->menu()->actions()) action->setEnabled(any);
}

// The students of the selected rows in the open tab, each login once and in the order first met. A
// tab whose table has no "Логин" heading gives an empty list, which askClassForChosen() answers
// with a hint.
QStringList TeacherWindow::chosenLogins() const {
    const auto* table = qobject_cast<const QTableView*>(m_tabs->currentWidget());
    // A page that is not itself a table has its table inside.
    if (!table) table = m_tabs->currentWidget()->findChild<QTableView*>();
    QStringList logins;
    if (!table || !table->selectionModel()) return logins;
    const QAbstractItemModel* model = table->model();
    int loginColumn = -1;
    // The login stands in different columns in different tables, so it is looked up by its
    // heading; changing the heading's text would make this list empty.
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == "Логин") loginColumn = column;
    if (loginColumn < 0) return logins;
    for (const QModelIndex& row : table->selectionModel()->selectedRows(loginColumn)) {
        const QString login = row.data().toString();
        // A student has a row for each result, so selecting rows of logins a, b, a has to give a
        // and b once each; the dialog is also told this number.
        if (!login.isEmpty() && !logins.contains(login)) logins << login;
    }
    return logins;
}

// Moves the students of the selected rows to the class named in the dialog. Nothing reaches the
// store unless rows are selected and the dialog is accepted.
void TeacherWindow::askClassForChosen() {
    const QString title = "В класс";
    const QStringList logins = chosenLogins();
    if (logins.isEmpty()) {
        m_presenter.present({"Выберите в таблице результатов, в сводке или в журнале строки учеников, которых "
                             "нужно перевести в класс.",
                             title.toStdString()},
                            this);
        return;
    }
    QStringList classes;
    // Starts at 1 to leave out "все", which is a choice of the filter and not a class.
    for (int i = 1; i < m_class->count(); ++i) classes << m_class->itemText(i);
    const std::optional<QString> name = m_askClass(this, classes, static_cast<int>(logins.size()));
    if (!name) return;
    std::vector<std::string> chosen;
    for (const QString& login : logins) chosen.push_back(login.toStdString());
    changeClasses([chosen, to = name->trimmed().toStdString()](
                      ResultsStore& store) { return store.assignClass(chosen, to); },
                  title, {});
}

// The old name goes to the store exactly as chosen from the list, while the typed one is trimmed.
// Unless the renamed class is the one shown, shownAfter stays empty and the filter keeps its
// choice.
void TeacherWindow::askClassRename() {
    QStringList classes;
    for (int i = 1; i < m_class->count(); ++i) classes << m_class->itemText(i);
    const std::optional<std::pair<QString, QString>> names = m_askClassRename(this, classes);
    if (!names) return;
    // The class shown follows its new name.
    const QString shownAfter = m_class->currentText() == names->first ? names->second.trimmed() : QString();
    changeClasses([from = names->first.toStdString(), to = names->second.trimmed().toStdString()](
                      ResultsStore& store) { return store.renameClass(from, to); },
                  "Переименовать класс", shownAfter);
}

// If the class removed was the one shown, the reload no longer finds its name and the filter falls
// back to every class.
void TeacherWindow::askClassRemoval() {
    QStringList classes;
    for (int i = 1; i < m_class->count(); ++i) classes << m_class->itemText(i);
    const std::optional<QString> name = m_askClassRemoval(this, classes);
    if (!name) return;
    changeClasses([removed = name->toStdString()](ResultsStore& store) { return store.removeClass(removed); },
                  "Удалить класс", {});
}

// The common end of the three class actions: runs the change on the store in a background step,
// then reads everything again so that tables, filter and journal agree with it. After an error the
// message is shown and nothing is read again. The change receives the store as an argument, so
// callers capture only names.
void TeacherWindow::changeClasses(std::function<ClassChange(ResultsStore&)> change, QString title,
                                  QString shownAfter) {
    ResultsStore* store = &m_store;
    m_changingClasses = true;
    m_change->startStoreStep([store, change = std::move(change)] { return change(*store); },
                             [this, title, shownAfter](const ClassChange& done) {
                                 // On success reload() sets m_loading within this same callback,
                                 // so isSettled() gives no false "done" between the change and the
                                 // read.
                                 m_changingClasses = false;
                                 if (!done.error.empty()) {
                                     m_presenter.present({done.error, title.toStdString()}, this);
                                     return;
                                 }
                                 // Kept until fillClassFilter() runs at the end of the reload;
                                 // only then does the box contain the new name.
                                 if (!shownAfter.isEmpty()) m_classAfterReload = shownAfter;
                                 reload();
                             });
}

// Tells the teacher how to read the journal's cells and grade columns. The class and period come
// from the controls, as in the printed journal's title in reportContent(), so the two wordings
// should be changed together.
QString TeacherWindow::journalCaption() const {
    const std::optional<std::string> inClass = shownClass();
    const QString whose =
        inClass ? "Журнал класса " + QString::fromStdString(*inClass) : QString("Журнал всех учеников");
    return whose + " за период: " + periodText() +
           ". В клетке дня — лучшая оценка ученика за этот день: после каждого результата программа сама "
           "предлагает пройти тест ещё раз, и пересдача на уроке — возможность исправить оценку, а не вторая "
           "отметка. «Средняя» — по всем попыткам периода, «Последняя» — оценка самой поздней попытки.";
}

}  // namespace trigtest
