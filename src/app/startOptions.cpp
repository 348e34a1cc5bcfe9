/*
 * Turns the command line into a StartOptions in two passes that share one QCommandLineParser.
 * preliminaryMode works before any application object exists and yields just a mode, so that a
 * mistake can be told without a display; parse then checks how the options combine, reads their
 * values and fills in the rest. Both ask m_parser what is set, so their answers, and those of
 * readGeneratedRange, belong to the latest argument list parsed. The two keep the same precedence:
 * unknown options first, then help, then version, then the other modes. A new option has to be
 * registered in the constructor and usually added to the lists in both passes.
 */
#include "app/startOptions.h"

#include <QCommandLineOption>

#include "quiz/generatedVariant.h"
#include "store/classList.h"

namespace trigtest {

namespace {

// Names are kept without dashes, as the parser wants them; messages put "--" in front. They are
// built during static initialisation, so no StartOptionsParser may be constructed by a static
// object of another source file, where these strings might still be empty.
const QString helpName = "help";
const QString versionName = "version";
const QString storeName = "store";
const QString resultsName = "export-results";
const QString summaryName = "export-summary";
const QString resultsDialogName = "export-results-dialog";
const QString summaryDialogName = "export-summary-dialog";
const QString itemsName = "export-items";
const QString variantsName = "export-variants";
const QString teacherName = "teacher";
const QString fromName = "from";
const QString toName = "to";
const QString storeCaName = "store-ca";
const QString importName = "import-store";
const QString serverName = "server";
const QString checkName = "check-server";
// Easily confused with variantsName above: this is --variants, the setting for a test run, while
// variantsName is --export-variants, which selects a mode.
const QString variantSourceName = "variants";
const QString countName = "count";
const QString firstName = "first";
const QString unfinishedName = "unfinished";
const QString journalName = "export-journal";
const QString className = "class";
const QString importClassesName = "import-classes";

}  // namespace

// The whole text is compared, case included, so "Fixed", "fixed " and an empty value all give
// nullopt. Both passes call this, which keeps them agreed on which values are wrong.
std::optional<VariantSource> variantSourceNamed(std::string_view text) {
    if (text == "generated") return VariantSource::Generated;
    if (text == "fixed") return VariantSource::Fixed;
    return std::nullopt;
}

// Starts in lower case and has no full stop, because parse puts it after a colon and adds the stop
// itself.
std::string variantValuesText() {
    return "нужно generated (программа составляет новый вариант для каждой попытки) или fixed (пять "
           "постоянных "
           "вариантов)";
}

// Relies on the parse its caller has just made. Without --count it leaves variantCount empty,
// which stands for the five fixed variants. On an error firstVariant may already be changed, so
// the caller has to drop the options, as parse does by returning Error.
QString StartOptionsParser::readGeneratedRange(StartOptions& options) const {
    if (!m_parser.isSet(countName)) {
        // The caller lets --first through whenever --export-variants is given, so the missing
        // --count is caught here rather than being silently ignored.
        if (m_parser.isSet(firstName))
            return "Параметр --first действует только вместе с --count: без него записываются пять "
                   "постоянных "
                   "вариантов.";
        return {};
    }
    // toInt clears this flag for an empty value, for letters and for a number too large for int,
    // so one test refuses them all. The flag is reused for --first below, where toInt sets it
    // again.
    bool number = false;
    const QString countText = m_parser.value(countName);
    const int count = countText.toInt(&number);
    if (!number || count < 1 || count > generatedIdentityCount)
        return QString("Неверное число вариантов «%1» в --count: нужно целое число от 1 до %2.")
            .arg(countText)
            .arg(generatedIdentityCount);
    // The default start is set before --first is looked at, so the range check below has a valid
    // first number in either case.
    options.firstVariant = firstGeneratedIdentity;
    if (m_parser.isSet(firstName)) {
        const QString firstText = m_parser.value(firstName);
        const int first = firstText.toInt(&number);
        if (!number || !isGeneratedIdentity(first))
            return QString(
                       "Неверный номер «%1» в --first: номера вариантов, составленных программой, — от %2 до "
                       "%3.")
                .arg(firstText)
                .arg(firstGeneratedIdentity)
                .arg(lastGeneratedIdentity);
        options.firstVariant = first;
    }
    // The first variant counts too, hence the minus one: first 100 with count 3 ends at 102. Each
    // number may be valid alone and still run past the end together: starting at
    // lastGeneratedIdentity, a count of 1 fits and a count of 2 is refused, with the message
    // saying that 1 is left. The sum is made in long long so that it cannot overflow int before it
    // is compared.
    const long long last = static_cast<long long>(options.firstVariant) + count - 1;
    if (last > lastGeneratedIdentity)
        return QString("Вариантов с номера %1 до последнего, %2, всего %3, а в --count указано %4.")
            .arg(options.firstVariant)
            .arg(lastGeneratedIdentity)
            .arg(lastGeneratedIdentity - options.firstVariant + 1)
            .arg(count);
    // Stored only after every check has passed, so a count that is set lies within the range
    // together with firstVariant.
    options.variantCount = count;
    return {};
}

// parse uses this to decide where --class is allowed and, with Teacher added, where --from and
// --to are. ExportVariants is left out because it writes no student results, and the two dialog
// exports are left out too, so neither kind takes a period or a class.
bool exportsTable(StartMode mode) {
    return mode == StartMode::ExportResults || mode == StartMode::ExportSummary ||
           mode == StartMode::ExportItems || mode == StartMode::ExportJournal;
}

// The dialog exports belong here although they only save a table, since they ask for the file in a
// window. A mode missing from this list is treated as one that can run without a display.
bool needsWindows(StartMode mode) {
    return mode == StartMode::Windows || mode == StartMode::ExportResultsDialog ||
           mode == StartMode::ExportSummaryDialog || mode == StartMode::Teacher;
}

StartOptionsParser::StartOptionsParser() {
    m_parser.setApplicationDescription(
        "Тест по графикам тригонометрических функций.\n"
        "Без параметров открывает окно входа в программу.");
    // Qt's own options are written with one dash (-platform), so a word after one dash is a
    // whole option name, not a bundle of letters.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The last string of an entry, such as "папка" or "файл", is the value's name, and its
    // presence is what makes the option take a value. Without it the option is a plain flag, and
    // the word after it would become a positional argument, which parse refuses. Help and version
    // are ordinary flags here: they become modes instead of making the parser print and exit.
    m_parser.addOptions({
        {{"h", helpName}, "Показать эту справку и выйти."},
        {{"v", versionName}, "Показать версию программы и выйти."},
        {storeName,
         "Папка с файлами программы (учётные записи и результаты) или адрес сервера школы "
         "(https://СЕРВЕР:ПОРТ). Важнее переменной окружения TRIGTEST_STORE и ключа folder в группе [store] "
         "файла настроек trigtest/trigtest.conf. Окно учителя и выгрузки не берут сервер из файла настроек "
         "пользователя, только из общего файла настроек компьютера.",
         "папка"},
        {storeCaName,
         "Файл корневого сертификата (PEM), которым подписан сертификат сервера школы; без него сертификат "
         "проверяется по корневым сертификатам системы. Важнее переменной окружения TRIGTEST_STORE_CA и "
         "ключа ca в "
         "группе [store] файла настроек.",
         "файл"},
        {resultsName,
         "Записать все результаты в порядке записи в таблицу CSV и выйти, не открывая окон. "
         "Вместо файла можно указать «-»: таблица пойдёт в стандартный вывод.",
         "файл"},
        {unfinishedName,
         "С --export-results: добавить в таблицу начатые и не завершённые попытки, со столбцом «Состояние» "
         "(«завершена» или «не завершена»)."},
        {summaryName,
         "Записать сводку по ученикам (попыток, последняя, лучшая и средняя оценка) в таблицу "
         "CSV и выйти, не открывая окон. «-» — в стандартный вывод.",
         "файл"},
        {resultsDialogName, "Спросить, куда сохранить таблицу результатов, сохранить её и выйти."},
        {summaryDialogName, "Спросить, куда сохранить сводку по ученикам, сохранить её и выйти."},
        {itemsName,
         "Записать анализ заданий (доля верных ответов, выбор вариантов ответа, индекс различения по "
         "каждому вопросу) и под ним статистику теста (средний балл, медиана, стандартное отклонение, альфа "
         "Кронбаха) в таблицу CSV и выйти. «-» — в стандартный вывод.",
         "файл"},
        {journalName,
         "Записать журнал класса (ученики по строкам, дни уроков по столбцам, в клетке лучшая оценка дня; "
         "попыток, средняя и последняя оценка за период) в таблицу CSV и выйти. «-» — в стандартный вывод.",
         "файл"},
        {className,
         "С --export-results, --export-summary, --export-items и --export-journal: только ученики этого "
         "класса, например 7А.",
         "класс"},
        {importClassesName,
         "Распределить учеников по классам по списку из файла CSV со строками «Логин;Класс» (UTF-8 или "
         "Windows-1251; строка заголовка необязательна) и выйти. Если хотя бы одна строка не подходит "
         "(например, "
         "такого ученика нет), не меняется ничего. Пароль учителя — как для выгрузок.",
         "файл"},
        {variantsName,
         "Записать варианты теста (формулу, отрезки, варианты ответов и ключ каждого) в таблицу CSV, "
         "например для печати, и выйти: пять постоянных вариантов или, с --count, варианты, составленные "
         "программой. Пароль учителя не нужен. «-» — в стандартный вывод.",
         "файл"},
        {countName,
         QString(
             "С --export-variants: записать столько вариантов, составленных программой (от 1 до %1), вместо "
             "пяти постоянных.")
             .arg(generatedIdentityCount),
         "число"},
        {firstName,
         QString(
             "С --export-variants и --count: номер первого из этих вариантов, от %1 до %2 (по умолчанию %1).")
             .arg(firstGeneratedIdentity)
             .arg(lastGeneratedIdentity),
         "номер"},
        {fromName, "Только попытки начиная с этого дня (и времени): 2026-09-01 или 2026-09-01T08:30.",
         "дата"},
        {toName, "Только попытки до этого дня (и времени) включительно: 2026-09-30 или 2026-09-30T15:00.",
         "дата"},
        {variantSourceName,
         "Какие варианты получают ученики на этом компьютере, когда файлы программы лежат в папке: generated "
         "— "
         "программа составляет новый вариант для каждой попытки (его номер — шесть цифр), fixed — пять "
         "постоянных "
         "вариантов, как и без этого параметра. Важнее переменной окружения TRIGTEST_VARIANTS и ключа "
         "variants в "
         "группе [test] файла настроек trigtest/trigtest.conf. С сервером школы варианты выбирает сервер по "
         "своим "
         "настройкам, и на компьютере этот выбор не действует.",
         "вид"},
        {teacherName, "Открыть окно учителя с результатами, диаграммами и анализом заданий."},
        {importName,
         "Перенести учётные записи и результаты из папки с файлами программы на сервер школы (нужен и "
         "параметр "
         "--server) и выйти. Повторный перенос из той же папки добавляет только новые результаты. Пароль "
         "учителя "
         "берётся из переменной окружения TRIGTEST_TEACHER_PASSWORD или спрашивается в терминале.",
         "папка"},
        {serverName, "Адрес сервера школы (https://СЕРВЕР:ПОРТ) для --import-store.", "адрес"},
        {checkName,
         "Проверить сервер школы: адрес, имя в сети, соединение, сертификат, версию и часы службы, — и "
         "выйти. "
         "Корневой сертификат — как для --store (--store-ca и т. д.).",
         "адрес"},
    });
}

// Gives a mode, not a verdict on the whole line. The parser's result is ignored because a Qt
// option such as -platform makes it false; unknown names are judged one by one below. Positional
// words are not judged either, since in "-platform offscreen" the second word looks like one.
// Missing values and bad combinations are left to parse.
StartMode StartOptionsParser::preliminaryMode(const QStringList& arguments) {
    m_parser.parse(arguments);
    // Written without dashes, as unknownOptionNames returns them. A Qt option absent from this
    // list ends in Error before QApplication has had a chance to take it.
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
    // Runs before the help test, so an unknown option beside --help gives Error, just as it does
    // in parse.
    for (const QString& name : m_parser.unknownOptionNames()) {
        if (!qtOptions.contains(name)) return StartMode::Error;
    }
    if (m_parser.isSet(helpName)) return StartMode::Help;
    if (m_parser.isSet(versionName)) return StartMode::Version;
    // Told on the terminal it was typed in, with no display needed.
    if (m_parser.isSet(variantSourceName) &&
        !variantSourceNamed(m_parser.value(variantSourceName).toStdString()))
        return StartMode::Error;
    // A class for a window is refused before any window is made.
    if (m_parser.isSet(className) && !m_parser.isSet(resultsName) && !m_parser.isSet(summaryName) &&
        !m_parser.isSet(itemsName) && !m_parser.isSet(journalName))
        return StartMode::Error;
    // With several modes given, the first match wins here, and parse refuses the combination
    // later. Every mode that needs no window is tested before those that do, so "--teacher
    // --export-results a.csv" yields ExportResults and the conflict can be reported without a
    // display. Keep that order when adding a mode.
    if (m_parser.isSet(importName)) return StartMode::ImportStore;
    if (m_parser.isSet(checkName)) return StartMode::CheckServer;
    if (m_parser.isSet(resultsName)) return StartMode::ExportResults;
    if (m_parser.isSet(summaryName)) return StartMode::ExportSummary;
    if (m_parser.isSet(itemsName)) return StartMode::ExportItems;
    if (m_parser.isSet(journalName)) return StartMode::ExportJournal;
    if (m_parser.isSet(importClassesName)) return StartMode::ImportClasses;
    if (m_parser.isSet(variantsName)) return StartMode::ExportVariants;
    if (m_parser.isSet(teacherName)) return StartMode::Teacher;
    if (m_parser.isSet(resultsDialogName)) return StartMode::ExportResultsDialog;
    if (m_parser.isSet(summaryDialogName)) return StartMode::ExportSummaryDialog;
    return StartMode::Windows;
}

// Checks run in a fixed order and the first mistake ends the parse, so one error is reported at a
// time. On Error the other fields may hold values read before the mistake; look at mode before
// using them.
StartOptions StartOptionsParser::parse(const QStringList& arguments) {
    StartOptions options;
    // Works on the options being filled and returns a copy of them, so a check can report and
    // leave in one statement.
    const auto fail = [&](const QString& error) {
        options.mode = StartMode::Error;
        options.error = error;
        return options;
    };
    // False for an unknown option or a missing value. Qt's own options are unknown here as well,
    // so they must have been removed from the arguments by now.
    if (!m_parser.parse(arguments)) return fail(m_parser.errorText());
    // Help and version leave before the remaining checks, so "--help extra" still shows the help.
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

    // Holds every option that takes a value. value() returns the last one given, so without this
    // check "--from A --from B" would quietly drop A. Repeated flags such as --teacher change
    // nothing and are not listed. A new option with a value belongs here.
    for (const QString& name : {storeName, storeCaName, resultsName, summaryName, itemsName, variantsName,
                                fromName, toName, importName, serverName, checkName, variantSourceName,
                                countName, firstName, journalName, className, importClassesName}) {
        if (m_parser.values(name).size() > 1) return fail(QString("Параметр --%1 указан дважды.").arg(name));
    }
    // An empty --store is passed on, and chosenServer treats it as not given. An empty --store-ca
    // is refused below instead, so that a lost file name does not end in another certificate being
    // used.
    if (m_parser.isSet(storeName)) options.store = m_parser.value(storeName);
    if (m_parser.isSet(storeCaName)) {
        options.storeCa = m_parser.value(storeCaName);
        if (options.storeCa->isEmpty()) return fail("Не указан файл корневого сертификата для --store-ca.");
    }

    // Every option that selects a mode, help and version apart. The code below counts on at most
    // one being set: an option missing here could be combined with another, and the chain of ifs
    // would silently pick one. The message names them in this list's order, so "--teacher
    // --export-items x" is reported as "--export-items, --teacher".
    const QStringList modes{resultsName,  summaryName,       itemsName,         journalName,
                            variantsName, resultsDialogName, summaryDialogName, teacherName,
                            importName,   checkName,         importClassesName};
    QStringList given;
    for (const QString& name : modes) {
        if (m_parser.isSet(name)) given << "--" + name;
    }
    if (given.size() > 1) return fail(QString("Параметры %1 нельзя указывать вместе.").arg(given.join(", ")));
    // The seat's setting: a teacher's command or an export draws nothing.
    if (m_parser.isSet(variantSourceName)) {
        // Since given holds each mode option, an empty list means a plain start of the test, the
        // one case where this setting applies.
        if (!given.isEmpty())
            return fail(QString("Параметр --variants действует только при запуске теста, не вместе с %1.")
                            .arg(given.first()));
        const QString text = m_parser.value(variantSourceName);
        // The option is known to be set, so nullopt here can only mean a wrong value. When it is
        // not set, variants stays empty and the choice falls to the other sources.
        options.variants = variantSourceNamed(text.toStdString());
        if (!options.variants)
            return fail(QString("Неверное значение «%1» параметра --variants: %2.")
                            .arg(text, QString::fromStdString(variantValuesText())));
    }
    if (m_parser.isSet(unfinishedName) && !m_parser.isSet(resultsName))
        return fail("Параметр --unfinished действует только вместе с --export-results.");
    options.unfinished = m_parser.isSet(unfinishedName);
    if ((m_parser.isSet(countName) || m_parser.isSet(firstName)) && !m_parser.isSet(variantsName))
        return fail("Параметры --count и --first действуют только вместе с --export-variants.");

    // These two modes talk to a service named by their own options, so they are finished here and
    // never reach the period, class and export code below. That is why --store, --from, --to and
    // --class are refused inside the branch. --store-ca is still allowed and has already been
    // read.
    if (m_parser.isSet(importName) || m_parser.isSet(checkName)) {
        // At most one mode was given, so false means --check-server, and the messages can name the
        // right option from this one flag.
        const bool import = m_parser.isSet(importName);
        if (m_parser.isSet(storeName))
            return fail(QString("Параметр --store не действует вместе с --%1: сервер школы указывают %2.")
                            .arg(import ? importName : checkName,
                                 import ? "параметром --server" : "в --check-server"));
        if (m_parser.isSet(fromName) || m_parser.isSet(toName))
            return fail(QString("Параметры --from и --to не действуют вместе с --%1.")
                            .arg(import ? importName : checkName));
        if (m_parser.isSet(className))
            return fail(
                QString("Параметр --class не действует вместе с --%1.").arg(import ? importName : checkName));
        if (import) {
            options.mode = StartMode::ImportStore;
            options.importFolder = m_parser.value(importName);
            if (options.importFolder.isEmpty()) return fail("Не указана папка для --import-store.");
            if (!m_parser.isSet(serverName))
                return fail("Для --import-store нужен адрес сервера школы: --server https://СЕРВЕР:ПОРТ.");
            options.server = m_parser.value(serverName);
        } else {
            if (m_parser.isSet(serverName))
                return fail("Адрес сервера для --check-server пишут после него самого, без --server.");
            options.mode = StartMode::CheckServer;
            options.server = m_parser.value(checkName);
        }
        // Covers both branches: an empty --server and an empty --check-server.
        if (options.server.isEmpty()) return fail("Не указан адрес сервера школы.");
        return options;
    }
    // Both modes that can use --server have returned or failed by now, so if it is still set it
    // has nothing to act on.
    if (m_parser.isSet(serverName))
        return fail(
            "Параметр --server действует только вместе с --import-store; сервер для работы указывают в "
            "--store.");

    // One loop for both bounds, so they share a format and a message. The flag given to
    // periodBound is true for --to, whose day counts as part of the period.
    for (const QString& name : {fromName, toName}) {
        if (!m_parser.isSet(name)) continue;
        const QString text = m_parser.value(name);
        const std::optional<long long> bound = periodBound(text.toStdString(), name == toName);
        if (!bound) {
            return fail(QString("Неверная дата «%1» в --%2: нужна дата вида 2026-09-01 или 2026-09-01T08:30.")
                            .arg(text, name));
        }
        (name == fromName ? options.period.from : options.period.to) = bound;
    }
    // Compared only when both ends are given; equal bounds are accepted.
    if (options.period.from && options.period.to && *options.period.from > *options.period.to)
        return fail("Начало периода (--from) позже его конца (--to).");

    // At most one mode option is set, so the order of this chain does not affect the result. If no
    // branch matches, mode keeps its default, Windows.
    if (m_parser.isSet(resultsName) || m_parser.isSet(summaryName) || m_parser.isSet(itemsName) ||
        m_parser.isSet(journalName)) {
        const QString& name = m_parser.isSet(resultsName)   ? resultsName
                              : m_parser.isSet(summaryName) ? summaryName
                              : m_parser.isSet(itemsName)   ? itemsName
                                                            : journalName;
        options.mode = name == resultsName   ? StartMode::ExportResults
                       : name == summaryName ? StartMode::ExportSummary
                       : name == itemsName   ? StartMode::ExportItems
                                             : StartMode::ExportJournal;
        // Stored as typed, including "-", which the help text gives for standard output. Only an
        // empty name is refused; whether the file can be written is not tested here.
        options.target = m_parser.value(name);
        if (options.target.isEmpty()) return fail("Не указан файл для таблицы.");
    } else if (m_parser.isSet(importClassesName)) {
        options.mode = StartMode::ImportClasses;
        // Kept apart from target because this file is read, not written.
        options.classesFile = m_parser.value(importClassesName);
        if (options.classesFile.isEmpty())
            return fail("Не указан файл со списком классов для --import-classes.");
    } else if (m_parser.isSet(variantsName)) {
        options.mode = StartMode::ExportVariants;
        options.target = m_parser.value(variantsName);
        if (options.target.isEmpty()) return fail("Не указан файл для таблицы.");
        // Without --count this returns no error and leaves variantCount empty, so the export
        // writes the fixed variants.
        if (const QString error = readGeneratedRange(options); !error.isEmpty()) return fail(error);
    } else if (m_parser.isSet(resultsDialogName)) {
        options.mode = StartMode::ExportResultsDialog;
    } else if (m_parser.isSet(summaryDialogName)) {
        options.mode = StartMode::ExportSummaryDialog;
    } else if (m_parser.isSet(teacherName)) {
        options.mode = StartMode::Teacher;
    }
    // Has to follow the chain above, because it tests the mode chosen there. A period given with
    // the plain test, a dialog export, --export-variants or --import-classes is refused rather
    // than ignored.
    if (options.period.limited() && !exportsTable(options.mode) && options.mode != StartMode::Teacher)
        return fail(
            "Параметры --from и --to действуют только вместе с --export-results, --export-summary, "
            "--export-items, --export-journal или --teacher.");
    // Stricter than the period check: the teacher's window takes --from and --to but no --class.
    // preliminaryMode refuses the same cases, so the two conditions must change together.
    if (m_parser.isSet(className)) {
        if (!exportsTable(options.mode))
            return fail(
                "Параметр --class действует только вместе с --export-results, --export-summary, "
                "--export-items или --export-journal.");
        // The name is checked as typed and stored trimmed, so the exports get it without
        // surrounding spaces. Without --class the field stays empty and no class limit applies.
        const std::string name = m_parser.value(className).toStdString();
        if (const std::optional<std::string> problem = classNameProblem(name))
            return fail("Параметр --class: " + QString::fromStdString(*problem));
        options.className = QString::fromStdString(trimmedClassName(name));
    }
    return options;
}

}  // namespace trigtest
