#include "app/startOptions.h"

#include <QCommandLineOption>

namespace trigtest {

namespace {

const QString helpName = "help";
const QString versionName = "version";
const QString storeName = "store";
const QString resultsName = "export-results";
const QString summaryName = "export-summary";
const QString resultsDialogName = "export-results-dialog";
const QString summaryDialogName = "export-summary-dialog";

}  // namespace

bool needsWindows(StartMode mode) {
    return mode == StartMode::Windows || mode == StartMode::ExportResultsDialog ||
           mode == StartMode::ExportSummaryDialog;
}

StartOptionsParser::StartOptionsParser() {
    m_parser.setApplicationDescription(
        "Тест по графикам тригонометрических функций.\n"
        "Без параметров открывает окно входа в программу.");
    // Qt's own options are written with one dash (-platform), so a word after one dash is a
    // whole option name, not a bundle of letters.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOptions({
        {{"h", helpName}, "Показать эту справку и выйти."},
        {{"v", versionName}, "Показать версию программы и выйти."},
        {storeName,
         "Папка с файлами программы (учётные записи и результаты). Важнее переменной окружения "
         "TRIGTEST_STORE и ключа folder в группе [store] файла настроек trigtest/trigtest.conf.",
         "папка"},
        {resultsName,
         "Записать все результаты в порядке записи в таблицу CSV и выйти, не открывая окон. "
         "Вместо файла можно указать «-»: таблица пойдёт в стандартный вывод.",
         "файл"},
        {summaryName,
         "Записать сводку по ученикам (попыток, последняя, лучшая и средняя оценка) в таблицу "
         "CSV и выйти, не открывая окон. «-» — в стандартный вывод.",
         "файл"},
        {resultsDialogName, "Спросить, куда сохранить таблицу результатов, сохранить её и выйти."},
        {summaryDialogName, "Спросить, куда сохранить сводку по ученикам, сохранить её и выйти."},
    });
}

StartMode StartOptionsParser::preliminaryMode(const QStringList& arguments) {
    m_parser.parse(arguments);
    static const QStringList qtOptions{"platform",
                                       "platformpluginpath",
                                       "platformtheme",
                                       "plugin",
                                       "qwindowgeometry",
                                       "qwindowicon",
                                       "qwindowtitle",
                                       "reverse",
                                       "session",
                                       "display",
                                       "geometry",
                                       "style",
                                       "stylesheet",
                                       "widgetcount",
                                       "qmljsdebugger",
                                       "name",
                                       "title",
                                       "visual",
                                       "nograb",
                                       "dograb",
                                       "sync"};
    for (const QString& name : m_parser.unknownOptionNames()) {
        if (!qtOptions.contains(name)) return StartMode::Error;
    }
    if (m_parser.isSet(helpName)) return StartMode::Help;
    if (m_parser.isSet(versionName)) return StartMode::Version;
    if (m_parser.isSet(resultsName)) return StartMode::ExportResults;
    if (m_parser.isSet(summaryName)) return StartMode::ExportSummary;
    if (m_parser.isSet(resultsDialogName)) return StartMode::ExportResultsDialog;
    if (m_parser.isSet(summaryDialogName)) return StartMode::ExportSummaryDialog;
    return StartMode::Windows;
}

StartOptions StartOptionsParser::parse(const QStringList& arguments) {
    StartOptions options;
    const auto fail = [&](const QString& error) {
        options.mode = StartMode::Error;
        options.error = error;
        return options;
    };
    if (!m_parser.parse(arguments)) return fail(m_parser.errorText());
    if (m_parser.isSet(helpName)) {
        options.mode = StartMode::Help;
        return options;
    }
    if (m_parser.isSet(versionName)) {
        options.mode = StartMode::Version;
        return options;
    }
    if (!m_parser.positionalArguments().isEmpty())
        return fail(QString("Лишний параметр «%1».").arg(m_parser.positionalArguments().first()));

    for (const QString& name : {storeName, resultsName, summaryName}) {
        if (m_parser.values(name).size() > 1) return fail(QString("Параметр --%1 указан дважды.").arg(name));
    }
    if (m_parser.isSet(storeName)) options.store = m_parser.value(storeName);

    const QStringList modes{resultsName, summaryName, resultsDialogName, summaryDialogName};
    QStringList given;
    for (const QString& name : modes) {
        if (m_parser.isSet(name)) given << "--" + name;
    }
    if (given.size() > 1) return fail(QString("Параметры %1 нельзя указывать вместе.").arg(given.join(", ")));

    if (m_parser.isSet(resultsName) || m_parser.isSet(summaryName)) {
        options.mode = m_parser.isSet(resultsName) ? StartMode::ExportResults : StartMode::ExportSummary;
        options.target = m_parser.value(m_parser.isSet(resultsName) ? resultsName : summaryName);
        if (options.target.isEmpty()) return fail("Не указан файл для таблицы.");
    } else if (m_parser.isSet(resultsDialogName)) {
        options.mode = StartMode::ExportResultsDialog;
    } else if (m_parser.isSet(summaryDialogName)) {
        options.mode = StartMode::ExportSummaryDialog;
    }
    return options;
}

}  // namespace trigtest
