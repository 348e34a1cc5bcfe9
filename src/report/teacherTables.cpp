/*
 * Turns recorded test results into a teacher's tables: detailed rows, the same table written
 * straight to CSV bytes, a summary per student, grade counts and an analysis of each question.
 * Results sit in parallel lists under one index, with logins and grade texts held as numbers, and
 * the tables walk them in recorded order, dropping those outside the period or class. Unfinished
 * attempts lie in a list of their own, and the detailed tables merge them in by start minute.
 * detailedResultRows and detailedResultsCsv lay out their rows separately, so a column changed in
 * one needs the same change in the other.
 */
#include "report/teacherTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace trigtest {

namespace {

// Reads an unsigned decimal number; a sign, a space or an empty text gives nullopt. There is no
// overflow check, so callers keep the text short: periodBound passes two or four characters.
std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? std::nullopt : std::optional<int>(value);
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// The shape as the bit patterns of ResultDetails count it.
constexpr auto variants = static_cast<std::size_t>(variantCount);
constexpr auto boxedQuestions = static_cast<std::size_t>(boxedQuestionCount);
constexpr auto options = static_cast<unsigned>(optionsPerQuestion);
// With three options this is 0b111: shifting a question's group down and masking with it leaves
// that question's ticks alone.
constexpr std::uint32_t optionBits = (1U << options) - 1;      // one question's boxes
constexpr unsigned questionBits = (1U << boxedQuestions) - 1;  // every question's right
// One question's answer: its boxes ticked or not, and right or wrong.
constexpr std::size_t answerPatterns = std::size_t{2} << options;

// Each student's account: the first one holding the login, as at login; null for none.
std::vector<const AccountRecord*> accountsOfStudents(const DetailedResults& data) {
    // The keys are views into the data and the result holds pointers to its accounts, so data must
    // outlive both and its accounts must stay where they are. try_emplace leaves an existing key
    // alone, which is what makes the first account with a login win.
    std::unordered_map<std::string_view, const AccountRecord*> byLogin;
    byLogin.reserve(data.accounts.size());
    for (const AccountRecord& account : data.accounts) byLogin.try_emplace(account.login, &account);
    std::vector<const AccountRecord*> of(data.students(), nullptr);
    for (std::uint32_t student = 0; student < of.size(); ++student) {
        const auto found = byLogin.find(data.loginOf(student));
        if (found != byLogin.end()) of[student] = found->second;
    }
    return of;
}

// Gives "1,3 ✓" for boxes 1 and 3 ticked and right, or "— ✗" for none ticked and wrong.
// detailedResultsCsv makes its ready cells with this function, so both tables share the wording.
std::string answerCell(const ResultDetails& details, int question) {
    std::string ticked;
    for (int option = 1; option <= optionsPerQuestion; ++option) {
        if (!details.ticked(question, option)) continue;
        if (!ticked.empty()) ticked += ",";
        ticked += std::to_string(option);
    }
    if (ticked.empty()) ticked = "—";
    return ticked + (details.isRight(question) ? " ✓" : " ✗");
}

// The unfinished attempts of the period in the order of time (equal minutes as added).
std::vector<std::size_t> unfinishedInOrder(const DetailedResults& data, const Period& period,
                                           const StudentScope& scope) {
    // Holds positions in the unfinished list, not copies, so callers can ask data for the student
    // and login as well as the details.
    std::vector<std::size_t> order;
    for (std::size_t u = 0; u < data.unfinishedCount(); ++u) {
        if (period.contains(data.unfinished(u)) && scope.contains(data.unfinishedStudent(u)))
            order.push_back(u);
    }
    std::stable_sort(order.begin(), order.end(), [&data](std::size_t a, std::size_t b) {
        return data.unfinished(a).localMinute < data.unfinished(b).localMinute;
    });
    return order;
}

// gradeContradictsScore by a lookup: each grade text against each score, once per table.
class Contradictions {
public:
    // A flat table with 256 marks for each grade text: text number 2 with score 5 is found at 2 *
    // 256 + 5 = 517. Grade texts added to data later have no marks here, so build it once the data
    // is complete and ask it about the same data.
    explicit Contradictions(const DetailedResults& data) : m_marks(data.gradeTexts() * scores, 0) {
        for (std::uint32_t number = 0; number < data.gradeTexts(); ++number) {
            const std::string_view grade = data.gradeText(number);
            for (std::size_t score = 0; score < scores; ++score) {
                // A grade text that is not exactly one byte long can match no symbol, so it is
                // marked against every score. The size is tested first because grade[0] needs a
                // character to be there.
                m_marks[number * scores + score] =
                    grade.size() != 1 || grade[0] != gradeSymbol(gradeOfScore(static_cast<int>(score))) ? 1
                                                                                                        : 0;
            }
        }
    }
    bool operator()(const DetailedResults& data, std::size_t i) const {
        const ResultDetails& details = data.details(i);
        // Without details there is no score to compare, so that test comes before the lookup.
        return details && m_marks[data.gradeNumber(i) * scores + details.score] != 0;
    }

private:
    static constexpr std::size_t scores = 256;  // every value of ResultDetails::score
    std::vector<char> m_marks;
};

const char* const finishedState = "завершена";
const char* const unfinishedState = "не завершена";

}  // namespace

AttemptTime ResultDetails::time() const { return {year, month, day, hour(), minute(), 0, 0}; }

// Goes through of(view) so that the minute count and the calendar fields come from the same time.
// Boxes, right answers, score and grade keep the view's defaults.
ResultDetails ResultDetails::started(const AttemptTime& time, std::uint32_t variant) {
    AttemptView view;
    view.time = time;
    ResultDetails d = of(view);
    d.variant = variant;
    return d;
}

// Keeps the moment twice: localMinute for comparing and sorting, the date fields for printing
// without a conversion. The casts narrow without a check, so the values must fit, such as the
// score in one byte and the year in sixteen bits.
ResultDetails ResultDetails::of(const AttemptView& view) {
    ResultDetails d;
    d.localMinute = view.time.localMinutes();
    d.boxes = view.boxes;
    d.year = static_cast<std::uint16_t>(view.time.year);
    d.month = static_cast<std::uint8_t>(view.time.month);
    d.day = static_cast<std::uint8_t>(view.time.day);
    d.right = view.right;
    d.variant = static_cast<std::uint32_t>(view.variant);
    d.score = static_cast<std::uint8_t>(view.score);
    d.grade = view.grade;
    return d;
}

ResultDetails ResultDetails::of(const AttemptRecord& record) {
    AttemptView view;
    view.time = record.time;
    view.variant = record.variant;
    // Box i becomes bit i, so boxes 0 and 4 give 1 | 16 = 17. With three options to a question,
    // bit 4 is the second box of the second boxed question.
    for (std::size_t i = 0; i < record.boxes.size(); ++i) view.boxes |= record.boxes[i] ? 1U << i : 0U;
    for (std::size_t i = 0; i < record.right.size(); ++i)
        view.right = static_cast<std::uint8_t>(view.right | (record.right[i] ? 1U << i : 0U));
    view.score = record.score;
    // The field holds one character, so an empty or longer grade text becomes '\0' here.
    view.grade = record.grade.size() == 1 ? record.grade[0] : '\0';
    return of(view);
}

StudentScope::StudentScope(const DetailedResults& data, const ClassFilter& className) {
    if (!className) return;
    m_all = false;
    // The class is looked up once for each student here, so the tables can ask by student number
    // for every result. Students added to data afterwards have no entry.
    m_in.assign(data.students(), 0);
    for (std::uint32_t student = 0; student < m_in.size(); ++student)
        m_in[student] = data.classes.of(data.loginOf(student)) == *className ? 1 : 0;
}

// The same rule as Contradictions, worked out for one result without building a table; the two
// must be changed together.
bool gradeContradictsScore(const DetailedResults& data, std::size_t i) {
    const ResultDetails& details = data.details(i);
    if (!details) return false;
    const std::string_view grade = data.grade(i);
    return grade.size() != 1 || grade[0] != gradeSymbol(gradeOfScore(details.score));
}

// Names the score and the grade it earns, not the grade recorded. It does not test whether the
// details are there, so callers do that first.
std::string contradictionText(const ResultDetails& details) {
    return "оценка не совпадает с баллом: верно " + std::to_string(details.score) + " из " +
           std::to_string(highestScore) + " — это «" +
           std::string(1, gradeSymbol(gradeOfScore(details.score))) + "»";
}

void DetailedResults::reserve(std::size_t results) {
    m_results.reserve(results);
    m_details.reserve(results);
}

// Both lists grow together: one index finds a result's student and grade in the first and its
// details in the second. Appending to one alone would pair every later result with the wrong
// details.
void DetailedResults::add(std::string_view login, std::string_view grade, const ResultDetails& details) {
    m_results.push_back({m_logins.numberOf(login), m_grades.numberOf(grade)});
    m_details.push_back(details);
}

// Logins share one numbering with the finished results, so a list sized by students() covers
// students who have only unfinished attempts too.
void DetailedResults::addUnfinished(std::string_view login, const ResultDetails& started) {
    m_unfinishedStudents.push_back(m_logins.numberOf(login));
    m_unfinished.push_back(started);
}

// Needs at least one result, as pop_back on an empty vector is undefined. Both lists shrink to
// stay in step, and unfinished attempts are not touched.
void DetailedResults::removeLast() {
    // The texts stay: a number nobody refers to costs nothing.
    m_results.pop_back();
    m_details.pop_back();
}

GradeCounts countGrades(const DetailedResults& data, const Period& period, const ClassFilter& className) {
    const StudentScope scope(data, className);
    // Counts by grade number first, so each text is handed to counts.add once with its total
    // rather than once per result. The list grows to the highest number met; a number below it
    // that never occurred passes on a zero.
    std::vector<std::size_t> byText;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (!period.contains(data.details(i)) || !scope.contains(data.student(i))) continue;
        const std::size_t text = data.gradeNumber(i);
        if (text >= byText.size()) byText.resize(text + 1, 0);
        ++byText[text];
    }
    GradeCounts counts;
    for (std::uint32_t text = 0; text < byText.size(); ++text) counts.add(data.gradeText(text), byText[text]);
    return counts;
}

std::size_t countUnfinished(const DetailedResults& data, const Period& period, const ClassFilter& className) {
    const StudentScope scope(data, className);
    std::size_t count = 0;
    for (std::size_t u = 0; u < data.unfinishedCount(); ++u)
        count += period.contains(data.unfinished(u)) && scope.contains(data.unfinishedStudent(u)) ? 1 : 0;
    return count;
}

// Reads "2026-12-31" or "2026-12-31T08:05" into a local minute and gives nullopt for other shapes.
// isEnd matters just for a bare date: it picks the day's last minute, 23 * 60 + 59 = 1439 after
// midnight, instead of its first. With a clock given, both kinds of bound are that very minute.
std::optional<long long> periodBound(std::string_view text, bool isEnd) {
    if (text.size() != 10 && text.size() != 16) return std::nullopt;
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(5, 2));
    const auto day = digits(text.substr(8, 2));
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    AttemptTime time{*year, *month, *day, 0, 0, 0, 0};
    // The day must exist: the next day's first minute lies one day on.
    AttemptTime next = time;
    next.day = 1;
    // December wraps round: 12 % 12 + 1 = 1, and the year moves on with it.
    next.month = *month % 12 + 1;
    next.year = *month == 12 ? *year + 1 : *year;
    AttemptTime first = time;
    first.day = 1;
    // The gap between two firsts of the month is the month's length: for February 2026 it is 40320
    // minutes, or 28 days, so day 29 is refused.
    if (*day > (next.localMinutes() - first.localMinutes()) / 1440) return std::nullopt;
    if (text.size() == 10) return time.localMinutes() + (isEnd ? 1439 : 0);
    if (text[10] != 'T' || text[13] != ':') return std::nullopt;
    const auto hour = digits(text.substr(11, 2));
    const auto minute = digits(text.substr(14, 2));
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return time.localMinutes() + *hour * 60 + *minute;
}

// Turns a minute count into a date and clock. Integer division rounds toward zero, so a negative
// count is shifted by 1439 first to round down: minute -1 gives day -1440 / 1440 = -1 and minute
// of day -1 + 1440 = 1439, which is 23:59.
AttemptTime minuteTime(long long localMinutes) {
    // The civil date of a day number, as in H. Hinnant's algorithm.
    const long long days = (localMinutes >= 0 ? localMinutes : localMinutes - 1439) / 1440;
    const long long minuteOfDay = localMinutes - days * 1440;
    // Day 0 comes out of the steps below as 1 March of year 0; a count with another start would
    // need an offset here.
    const long long z = days;
    // An era is 400 years or 146097 days, after which the calendar repeats. The shift before
    // dividing again rounds down for negative days, which keeps dayOfEra from 0 to 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    // Taking out the leap days so far leaves plain 365-day years. The last term holds the result
    // at 399 on the era's final day: day 146096 gives 145999 / 365 = 399, where 146000 would give
    // 400.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Years begin in March here, so the leap day falls last, and March to July and August to
    // December have 153 days each. dayOfYear 31 gives mp = 157 / 153 = 1 and day 31 - 31 + 1 = 1,
    // the first of April.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the year that began the March before, so they get one
    // more.
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60), 0, 0};
}

std::string dateText(const AttemptTime& t) {
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string clockText(const AttemptTime& t) { return twoDigits(t.hour) + ":" + twoDigits(t.minute); }

// Builds the table as text cells, a header first. Results keep their recorded order, whatever
// their times; only the unfinished attempts are sorted and fitted in between.
std::vector<CsvRow> detailedResultRows(const DetailedResults& data, const Period& period, bool withUnfinished,
                                       const ClassFilter& className) {
    const StudentScope scope(data, className);
    const std::vector<const AccountRecord*> accountOf = accountsOfStudents(data);
    std::vector<CsvRow> rows{
        {"№", "Логин", "Фамилия", "Имя", "Класс", "Оценка", "Дата", "Время", "Вариант", "Верно"}};
    for (int question = firstBoxedQuestion; question <= questionCount; ++question)
        rows[0].push_back("Задание " + std::to_string(question));
    // The remark's place is noted before the optional state column is added. With seven boxed
    // questions it is 10 + 7 = 17, and a row is 18 cells wide, or 19 with the state.
    const std::size_t remarkColumn = rows[0].size();
    rows[0].push_back("Замечание");
    if (withUnfinished) rows[0].push_back("Состояние");
    const std::size_t width = rows[0].size();
    const Contradictions contradicts(data);
    const std::vector<std::size_t> unfinished =
        withUnfinished ? unfinishedInOrder(data, period, scope) : std::vector<std::size_t>{};
    rows.reserve(data.size() + unfinished.size() + 1);
    std::size_t nextUnfinished = 0;
    // Moves one cursor through the sorted unfinished list, so no attempt is written twice. A
    // result recorded later but with an earlier minute finds nothing left to place, and the cursor
    // stays where it is.
    const auto addUnfinishedBefore = [&](long long minute) {
        for (; nextUnfinished < unfinished.size(); ++nextUnfinished) {
            const std::size_t u = unfinished[nextUnfinished];
            const ResultDetails& started = data.unfinished(u);
            if (started.localMinute >= minute) break;
            const AccountRecord* account = accountOf[data.unfinishedStudent(u)];
            const AttemptTime time = started.time();
            // The number and the grade stay empty. Nine cells are given; resize adds empty ones
            // for the score, answers, remark and state, and the state then goes into the last.
            CsvRow row{"",
                       std::string(data.unfinishedLogin(u)),
                       account ? account->surname : "",
                       account ? account->firstName : "",
                       std::string(data.classes.of(data.unfinishedLogin(u))),
                       "",
                       dateText(time),
                       clockText(time),
                       std::to_string(started.variant)};
            row.resize(width);
            row.back() = unfinishedState;
            rows.push_back(std::move(row));
        }
    };
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        if (!period.contains(details) || !scope.contains(data.student(i))) continue;
        // Those begun before this result's minute; those of its minute come after it.
        if (details) addUnfinishedBefore(details.localMinute);
        const AccountRecord* account = accountOf[data.student(i)];
        // The number is the result's place among all recorded results, so a period or class filter
        // leaves gaps in it instead of renumbering.
        CsvRow row{std::to_string(i + 1),
                   std::string(data.login(i)),
                   account ? account->surname : "",
                   account ? account->firstName : "",
                   std::string(data.classes.of(data.login(i))),
                   std::string(data.grade(i))};
        row.reserve(width);
        if (details) {
            const AttemptTime time = details.time();
            row.push_back(dateText(time));
            row.push_back(clockText(time));
            row.push_back(std::to_string(details.variant));
            row.push_back(std::to_string(details.score));
            for (int question = firstBoxedQuestion; question <= questionCount; ++question)
                row.push_back(answerCell(details, question));
        }
        // A result without details has six cells so far. This fills the rest with empty text, and
        // it must come before remarkColumn is used as an index.
        row.resize(width);
        if (contradicts(data, i)) row[remarkColumn] = contradictionText(details);
        if (withUnfinished) row.back() = finishedState;
        rows.push_back(std::move(row));
    }
    // With this limit the attempts begun in or after the last result's minute are written too;
    // without the call they would be missing.
    addUnfinishedBefore(std::numeric_limits<long long>::max());
    return rows;
}

namespace {

// The direct writer's pieces: each writes at `at` and returns where it ended.
char* writeNumber(char* at, long long value) {
    // Digits come out lowest first, so they are gathered here and copied backwards. The do-while
    // makes 0 give "0". The value must not be negative; 24 bytes are ample for the 19 digits of
    // the largest long long.
    char digits[24];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) *at++ = digits[--length];
    return at;
}

// Takes 0 to 99 and always writes two digits, so 7 becomes "07".
char* writeTwo(char* at, int value) {
    *at++ = static_cast<char>('0' + value / 10 % 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

// Adds no terminating zero and does not check the room: the caller must have asked for enough
// beforehand.
char* writeText(char* at, std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

// ";31.12.2026;08:05;" and the variant. A lesson's results share their date: written once, then
// copied; and the clock is the minutes since that day's first.
struct RowWhen {
    ResultDetails lastDate;
    long long dayStart = 0;
    std::string dateField;

    char* write(char* at, const ResultDetails& details) {
        if (details.year != lastDate.year || details.month != lastDate.month || details.day != lastDate.day) {
            lastDate = details;
            // Taking the clock off this result's minute gives its midnight, from which later rows
            // of the same date get their clock by subtraction. At 08:05 the difference is 485, and
            // 485 / 60 = 8, 485 % 60 = 5.
            dayStart = details.localMinute - (details.hour() * 60 + details.minute());
            char* const start = at;
            *at++ = ';';
            at = writeTwo(at, details.day);
            *at++ = '.';
            at = writeTwo(at, details.month);
            *at++ = '.';
            at = writeNumber(at, details.year);
            *at++ = ';';
            // Kept with the separators on both sides, so the next row of this date needs a single
            // copy.
            dateField.assign(start, at);
        } else {
            at = writeText(at, dateField);
        }
        const auto clock = static_cast<int>(details.localMinute - dayStart);
        at = writeTwo(at, clock / 60);
        *at++ = ':';
        at = writeTwo(at, clock % 60);
        *at++ = ';';
        return writeNumber(at, details.variant);
    }
};

}  // namespace

// Writes as bytes what detailedResultRows gives as cells, without a string for each cell. It first
// makes the fields that repeat, then reckons the table's size, then writes the rows. `rows` is set
// to the number written, the header not counted.
std::string detailedResultsCsv(const DetailedResults& data, const Period& period, std::size_t& rows,
                               bool withUnfinished, const ClassFilter& className) {
    const StudentScope scope(data, className);
    const Contradictions contradicts(data);
    // Every answer cell there can be: three boxes ticked or not, right or wrong; each with its
    // separator in front, in a slot of its own to copy whole.
    struct Cell {
        char bytes[16];
        std::size_t size;
    };
    std::array<Cell, answerPatterns> cells{};
    std::size_t longestCell = 0;
    // The low bits are the boxes and the bit above them is right or wrong. With three options,
    // pattern 13 (0b1101) is boxes 1 and 3 ticked and right, giving ";1,3 ✓".
    for (std::uint32_t pattern = 0; pattern < answerPatterns; ++pattern) {
        ResultDetails sample;
        sample.boxes = pattern & optionBits;
        sample.right = static_cast<std::uint8_t>(pattern >> options);
        const std::string cell = ";" + csvField(answerCell(sample, firstBoxedQuestion));
        static_assert(sizeof(Cell::bytes) >= 1 + 5 + 4);  // ";1,2,3 ✗"
        std::memcpy(cells[pattern].bytes, cell.data(), cell.size());
        cells[pattern].size = cell.size();
        longestCell = std::max(longestCell, cell.size());
    }
    // A student's login, names and class, and a grade text, as fields: made once each, not per result.
    const std::vector<const AccountRecord*> accountOf = accountsOfStudents(data);
    // Each entry starts and ends with a separator, as in ";login;surname;name;class;". Without an
    // account the names are empty but their separators stay. A student outside the class keeps an
    // empty entry, which is not read because the same scope filters the rows.
    std::vector<std::string> studentFields(data.students());
    for (std::uint32_t student = 0; student < studentFields.size(); ++student) {
        if (!scope.contains(student)) continue;
        const AccountRecord* account = accountOf[student];
        std::string& text = studentFields[student];
        text += ';';
        appendCsvField(text, data.loginOf(student));
        text += ';';
        if (account) appendCsvField(text, account->surname);
        text += ';';
        if (account) appendCsvField(text, account->firstName);
        text += ';';
        appendCsvField(text, data.classes.of(data.loginOf(student)));
        text += ';';
    }
    std::vector<std::string> gradeFields(data.gradeTexts());
    for (std::uint32_t number = 0; number < gradeFields.size(); ++number)
        appendCsvField(gradeFields[number], data.gradeText(number));
    // An empty data set gives the header row alone, so the column names are kept in one place.
    std::string out = csvTable({detailedResultRows({}, period, withUnfinished)[0]});
    const std::vector<std::size_t> unfinished =
        withUnfinished ? unfinishedInOrder(data, period, scope) : std::vector<std::size_t>{};
    const std::string finished = withUnfinished ? std::string(";") + finishedState : std::string();
    const std::string notFinished = std::string(";") + unfinishedState;
    // What a row holds besides its student and grade, at most: number, date, clock, variant,
    // score, the answers (the last slot copied whole), the remark, the state and the line's end.
    // Room in the block for one row; the table itself is sized exactly below.
    ResultDetails sample;
    sample.score = highestScore;
    const std::size_t remarkRoom = 1 + csvField(contradictionText(sample)).size();
    // In order: 20 for the number, 12 for ";31.12.2026;", 5 for the clock, 11 for the variant and
    // its separator (a 32-bit number has up to ten digits), 4 for the score and its separator. The
    // longer of the two state texts is counted. The pointer writes check no bounds, so a new or
    // wider column must be added to this sum as well.
    const std::size_t otherRoom = 20 + 12 + 5 + 11 + 4 + boxedQuestions * longestCell + sizeof(Cell::bytes) +
                                  remarkRoom + notFinished.size() + 2;
    const auto roomOf = [&](std::uint32_t student, std::size_t gradeBytes) {
        return studentFields[student].size() + gradeBytes + otherRoom;
    };
    // Starts at one, so 0 counts as the single digit that writeNumber gives for it.
    const auto digitsOf = [](unsigned long long value) {
        std::size_t count = 1;
        for (; value >= 10; value /= 10) ++count;
        return count;
    };
    // The bytes `when.write` gives: ";31.12.2026;08:05;" and the variant.
    // The answer cells' bytes from the boxes alone: a ticked box is its digit and a comma, a
    // question with none ticked its dash; checked against every cell above, else counted cell
    // by cell.
    constexpr std::uint32_t firstBoxes = 0b001001001001001001001U;
    // cells[1] has one tick, and each further tick adds a comma and a digit: pattern 7 has three
    // and takes cells[1].size + 4. This holds only if the marks for right and wrong take equally
    // many bytes, which the loop below finds out.
    const auto cellBytes = [&](std::uint32_t pattern) {
        const auto ticked = static_cast<std::size_t>(std::popcount(pattern & optionBits));
        return ticked == 0 ? cells[0].size : cells[1].size + 2 * (ticked - 1);
    };
    bool cellsByCount = true;
    for (std::uint32_t pattern = 0; pattern < answerPatterns; ++pattern)
        cellsByCount = cellsByCount && cells[pattern].size == cellBytes(pattern);
    const auto answerBytes = [&](const ResultDetails& details) {
        if (cellsByCount) {
            const std::uint32_t boxes = details.boxes & ((1U << (options * boxedQuestions)) - 1);
            const auto ticked = static_cast<std::size_t>(std::popcount(boxes));
            // Folds each question's three bits onto its first, so this counts the questions with
            // at least one tick. Boxes 0b001011 have three ticks in two questions: two one-tick
            // cells, 2 * (3 - 2) bytes for the extra tick and five dashes. The shifts and
            // firstBoxes assume three options and seven questions and must change with them.
            const auto answered =
                static_cast<std::size_t>(std::popcount((boxes | boxes >> 1 | boxes >> 2) & firstBoxes));
            return answered * cells[1].size + 2 * (ticked - answered) +
                   (boxedQuestions - answered) * cells[0].size;
        }
        std::size_t bytes = 0;
        for (std::uint32_t q = 0; q < boxedQuestions; ++q) {
            // The same index as the cell table has: this question's boxes in the low bits, its
            // right bit above them.
            const std::uint32_t pattern =
                (details.boxes >> (options * q) & optionBits) | (details.right >> q & 1U) << options;
            bytes += cells[pattern].size;
        }
        return bytes;
    };
    const auto whenBytes = [&](const ResultDetails& details) {
        // The 8 covers ";31.12." and the separator after the year, the 6 covers "08:05;". Year
        // 2026 and variant 7 make 8 + 4 + 6 + 1 = 19 bytes.
        return 8 + digitsOf(details.year) + 6 + digitsOf(details.variant);
    };
    // The table's room, made once and reckoned row by row from what each row holds, so memory
    // follows what is written: one student's giant name costs only that student's rows.
    std::size_t room = out.size();
    // Must skip the same results as the writing loop below, or the size reckoned is not that of
    // the rows written.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        if (!period.contains(details) || !scope.contains(data.student(i))) continue;
        room += digitsOf(i + 1) + studentFields[data.student(i)].size() +
                gradeFields[data.gradeNumber(i)].size() + finished.size() + 2;
        if (!details) {
            // With seven questions this is 12, the length of noDetails below: every column from
            // the date to the remark is just its separator.
            room += 4 + boxedQuestions + 1;
            continue;
        }
        room += whenBytes(details) + 1 + digitsOf(details.score) + 1 + answerBytes(details);
        if (contradicts(data, i)) room += remarkRoom;
    }
    for (const std::size_t u : unfinished) {
        room += studentFields[data.unfinishedStudent(u)].size() + whenBytes(data.unfinished(u)) + 1 +
                boxedQuestions + 1 + notFinished.size() + 2;
    }
    // This size only saves reallocations, as append would still grow the string if it fell short.
    // The bound from roomOf is different: the writes into the block rely on it.
    out.reserve(room);
    // Date, time, variant, score, the answers and the remark left empty.
    const std::string noDetails = std::string(4 + boxedQuestions + 1, ';');
    // Score, answers and remark of an attempt not finished.
    const std::string noAnswers = std::string(1 + boxedQuestions + 1, ';');
    // Rows are made in a block that stays in the cache and added to the table when full; a row
    // longer than the block is given a block of its size.
    std::vector<char> block(64 << 10);
    std::size_t used = 0;
    // Gives the place for one row. The pointer holds until the next call, which may empty or move
    // the block, and the caller sets `used` once its row is written. Gathered rows are added to
    // the table before the block grows, so they keep their order.
    const auto roomFor = [&](std::size_t bytes) -> char* {
        if (block.size() - used < bytes) {
            out.append(block.data(), used);
            used = 0;
            if (block.size() < bytes) block.resize(bytes);
        }
        return block.data() + used;
    };
    // Shared by finished and unfinished rows, so a row of either kind reuses the date text left by
    // the one before.
    RowWhen when;
    const bool anyUnfinished = !unfinished.empty();
    rows = 0;
    std::size_t nextUnfinished = 0;
    // The attempts not finished begun before the minute given, each a row of its own.
    const auto writeUnfinishedBefore = [&](long long minute) {
        for (; nextUnfinished < unfinished.size(); ++nextUnfinished) {
            const std::size_t u = unfinished[nextUnfinished];
            const ResultDetails& started = data.unfinished(u);
            if (started.localMinute >= minute) break;
            ++rows;
            // The student's fields begin with a separator, so writing no number leaves the first
            // column empty. They also end with one and when.write starts with another, which
            // leaves the grade empty too.
            char* at = roomFor(roomOf(data.unfinishedStudent(u), 0));
            at = writeText(at, studentFields[data.unfinishedStudent(u)]);
            at = when.write(at, started);
            at = writeText(at, noAnswers);
            at = writeText(at, notFinished);
            *at++ = '\r';
            *at++ = '\n';
            used = static_cast<std::size_t>(at - block.data());
        }
    };
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        if (!period.contains(details) || !scope.contains(data.student(i))) continue;
        // Has to run before this result asks for its place: it writes into the same block and
        // moves `used`, so a pointer taken earlier would be overwritten or out of date.
        if (anyUnfinished && details) writeUnfinishedBefore(details.localMinute);
        ++rows;
        const std::string& gradeField = gradeFields[data.gradeNumber(i)];
        char* at = roomFor(roomOf(data.student(i), gradeField.size()));
        at = writeNumber(at, static_cast<long long>(i + 1));
        at = writeText(at, studentFields[data.student(i)]);
        at = writeText(at, gradeField);
        if (!details) {
            at = writeText(at, noDetails);
        } else {
            at = when.write(at, details);
            *at++ = ';';
            at = writeNumber(at, details.score);
            for (std::uint32_t q = 0; q < boxedQuestions; ++q) {
                const std::uint32_t pattern =
                    (details.boxes >> (options * q) & optionBits) | (details.right >> q & 1U) << options;
                // The whole slot is copied; only its own bytes count.
                std::memcpy(at, cells[pattern].bytes, sizeof(Cell::bytes));
                at += cells[pattern].size;
            }
            *at++ = ';';
            if (contradicts(data, i)) {
                std::string remark;
                appendCsvField(remark, contradictionText(details));
                at = writeText(at, remark);
            }
        }
        if (withUnfinished) at = writeText(at, finished);
        *at++ = '\r';
        *at++ = '\n';
        used = static_cast<std::size_t>(at - block.data());
    }
    writeUnfinishedBefore(std::numeric_limits<long long>::max());
    // The last rows are still in the block; without this they would be missing from the table.
    out.append(block.data(), used);
    return out;
}

// Gives one row to each student with a finished or unfinished attempt in the period and class.
// Others never enter `order` and do not appear.
std::vector<CsvRow> detailedSummaryRows(const DetailedResults& data, const Period& period,
                                        const ClassFilter& className) {
    const StudentScope scope(data, className);
    // Tallied by student number; listed in the order of each student's first result shown.
    std::vector<StudentTally> tallies(data.students());
    // Finished and unfinished attempts together, for the column "Начато"; the tally is fed the
    // finished ones alone.
    std::vector<long long> begun(data.students(), 0);
    std::vector<long long> contradicted(data.students(), 0);
    const Contradictions contradicts(data);
    // Each student's latest result: by time among those with details, else the last recorded.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::vector<std::size_t> latest(data.students(), none);
    std::vector<std::uint32_t> order;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        const std::uint32_t number = data.student(i);
        if (!period.contains(details) || !scope.contains(number)) continue;
        StudentTally& student = tallies[number];
        // Must come before student.add: a count still at zero is how a student's first result is
        // known.
        if (student.attempts == 0) order.push_back(number);
        student.add(data.grade(i), i, static_cast<bool>(details));
        ++begun[number];
        if (contradicts(data, i)) ++contradicted[number];
        // A reference, so the assignment below updates the list. Once a result with details is
        // held, one without never replaces it: minutes 100, none, 90 keep the first, while 100,
        // 100 keep the second. Testing for none first keeps data.details from being asked about an
        // index that does not exist.
        std::size_t& last = latest[number];
        // Equal minutes: the later record.
        if (last == none || !data.details(last) ||
            (details && details.localMinute >= data.details(last).localMinute))
            last = i;
    }
    for (const std::size_t u : unfinishedInOrder(data, period, scope)) {
        const std::uint32_t student = data.unfinishedStudent(u);
        // Students with unfinished attempts alone follow all the others, in the order of their
        // first start. Anyone with a finished result already has a count above zero and is not
        // listed again.
        if (begun[student]++ == 0) order.push_back(student);
    }
    const std::vector<const AccountRecord*> accountOf = accountsOfStudents(data);
    std::vector<CsvRow> rows{{"Логин", "Фамилия", "Имя", "Класс", "Попыток", "Начато", "Последняя", "Лучшая",
                              "Средняя", "Последняя попытка", "Замечание"}};
    rows.reserve(order.size() + 1);
    for (const std::uint32_t number : order) {
        const StudentTally& student = tallies[number];
        const AccountRecord* account = accountOf[number];
        const std::size_t last = latest[number];
        // For a student with unfinished attempts alone `last` is none, so it is tested before data
        // is asked; the last grade and the date stay empty.
        const bool detailed = last != none && data.details(last);
        rows.push_back({std::string(data.loginOf(number)), account ? account->surname : "",
                        account ? account->firstName : "", std::string(data.classes.of(data.loginOf(number))),
                        std::to_string(student.attempts), std::to_string(begun[number]),
                        last != none ? std::string(data.grade(last)) : "",
                        student.graded > 0 ? std::to_string(student.best) : "",
                        meanText(student.sum, student.graded),
                        detailed ? dateText(data.details(last).time()) : "",
                        contradicted[number] > 0
                            ? "оценок, не совпадающих с баллом: " + std::to_string(contradicted[number])
                            : ""});
    }
    return rows;
}

std::vector<ItemStats> itemAnalysis(const DetailedResults& data, const Period& period,
                                    const ClassFilter& className) {
    const StudentScope scope(data, className);
    // How many attempts of each variant answered each question one way (the boxes ticked and
    // right or wrong) with so many right among the other six: seven counts per attempt, and
    // every figure of the table is a sum of them, kept whole, so the only rounding is the
    // last division.
    constexpr std::size_t patterns = answerPatterns;
    constexpr std::size_t others = boxedQuestions;  // 0 to 6 right among the other questions
    // One slot for each of the fixed variants and one more for every generated one together:
    // a generated identity is drawn once or twice, too few for rows of its own.
    constexpr std::size_t slots = variants + 1;
    // One flat array ordered by slot, question, pattern and number of others right. The filling
    // and the summing below each work out the index, so a change to this order must be made in
    // both.
    std::vector<long long> counts(slots * boxedQuestions * patterns * others, 0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        const ResultDetails& details = data.details(i);
        if (!details || !period.contains(details) || !scope.contains(data.student(i))) continue;
        const int rightTotal = std::popcount(static_cast<unsigned>(details.right & questionBits));
        // Variants count from 1, so variant 1 uses slot 0. Every number above the fixed ones goes
        // to the last slot.
        const std::size_t slot = details.variant <= variants ? details.variant - 1 : variants;
        long long* const variant = counts.data() + slot * boxedQuestions * patterns * others;
        for (std::size_t q = 0; q < boxedQuestions; ++q) {
            const unsigned right = details.right >> q & 1U;
            const std::size_t pattern = (details.boxes >> (options * q) & optionBits) | right << options;
            // Leaves the question out of its own total: with five right in all, a question
            // answered right gets 4 and one answered wrong gets 5. Otherwise each question would
            // partly be compared with itself.
            const auto y = static_cast<std::size_t>(rightTotal - static_cast<int>(right));
            ++variant[(q * patterns + pattern) * others + y];
        }
    }
    std::vector<ItemStats> items;
    items.reserve((variants + 1) * boxedQuestions);
    // Each variant, then 0: all of them together.
    for (int shown = 1; shown <= variantCount + 1; ++shown) {
        const int variant = shown <= variantCount ? shown : 0;
        for (std::size_t q = 0; q < boxedQuestions; ++q) {
            ItemStats stats;
            stats.variant = variant;
            stats.question = static_cast<int>(q) + firstBoxedQuestion;
            long long x = 0, y = 0, xy = 0, yy = 0;
            for (std::size_t slot = 0; slot < slots; ++slot) {
                // Variant 0 takes in every slot, including the shared one, so generated variants
                // show up in the total rows and nowhere else.
                if (variant != 0 && slot != static_cast<std::size_t>(variant - 1)) continue;
                const long long* const at = counts.data() + (slot * boxedQuestions + q) * patterns * others;
                for (std::size_t pattern = 0; pattern < patterns; ++pattern) {
                    for (std::size_t other = 0; other < others; ++other) {
                        const long long n = at[pattern * others + other];
                        if (n == 0) continue;
                        const auto count = static_cast<std::size_t>(n);
                        const long long right = (pattern >> options & 1U) != 0 ? 1 : 0;
                        const auto otherRight = static_cast<long long>(other);
                        stats.attempts += count;
                        stats.right += right != 0 ? count : 0;
                        int ticked = 0;
                        // An attempt with two boxes ticked counts under both options and once
                        // under `several`, so the figures in `chose` can add up to more than the
                        // attempts.
                        for (std::size_t option = 0; option < options; ++option) {
                            if ((pattern >> option & 1U) == 0) continue;
                            stats.chose[option] += count;
                            ++ticked;
                        }
                        if (ticked == 0) stats.none += count;
                        if (ticked > 1) stats.several += count;
                        // One count stands for n attempts that are alike, so each sum takes all n
                        // at once.
                        x += n * right;
                        y += n * otherRight;
                        xy += n * right * otherRight;
                        yy += n * otherRight * otherRight;
                    }
                }
            }
            const auto n = static_cast<long long>(stats.attempts);
            // The index is the correlation between being right here and the number right
            // elsewhere, with both sides scaled by n squared to stay in whole numbers. Leaving the
            // minimum aside, four attempts, right with 6 and 4 others and wrong with 2 and 0, give
            // x = 2, y = 12, xy = 10, yy = 56. The covariance is 16, the variances are 4 and 80,
            // and 16 / sqrt(320) is about 0.89.
            if (stats.attempts >= minimumForDiscrimination) {
                // x is 0 or 1, so the sum of its squares is its sum.
                const long long covariance = n * xy - x * y;
                const long long varianceX = n * x - x * x;
                const long long varianceY = n * yy - y * y;
                // A variance is zero when all attempts did the same on this question or had
                // equally many right elsewhere. The index then stays unset instead of dividing by
                // zero. The variances become doubles before they are multiplied, so that product
                // cannot overflow a long long.
                if (varianceX > 0 && varianceY > 0) {
                    stats.discrimination =
                        static_cast<double>(covariance) /
                        std::sqrt(static_cast<double>(varianceX) * static_cast<double>(varianceY));
                }
            }
            items.push_back(stats);
        }
    }
    return items;
}

std::string shareText(std::size_t part, std::size_t whole) {
    if (whole == 0) return {};
    // Rounds part / whole to hundredths in whole numbers, halves upward: 2 of 3 gives 403 / 6 =
    // 67, written "0,67", and 1 of 8 gives 208 / 16 = 13, written "0,13".
    const std::size_t hundredths = (part * 200 + whole) / (2 * whole);
    return std::to_string(hundredths / 100) + "," + twoDigits(static_cast<int>(hundredths % 100));
}

std::string indexText(double index) {
    const long long hundredths = std::llround(index * 100);
    // The sign is kept apart because the whole part of a small index is 0 and would lose it: -0.12
    // gives -12 hundredths and then "-0,12". An index that rounds to zero gets no minus.
    const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
    // The ASCII minus: a spreadsheet reads "-0,12" as a number, and the CSV leaves a number unguarded.
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "," +
           twoDigits(static_cast<int>(magnitude % 100));
}

std::vector<CsvRow> itemRows(const std::vector<ItemStats>& items) {
    std::vector<CsvRow> rows{{"Вариант", "Вопрос", "Попыток", "Верно", "Доля верных", "Выбрали 1",
                              "Выбрали 2", "Выбрали 3", "Без ответа", "Несколько", "Индекс различения"}};
    for (const ItemStats& item : items) {
        // An index left unset gives an empty cell rather than a zero, which would read as a
        // measured lack of any link.
        rows.push_back(
            {item.variant == 0 ? "все" : std::to_string(item.variant), std::to_string(item.question),
             std::to_string(item.attempts), std::to_string(item.right), shareText(item.right, item.attempts),
             std::to_string(item.chose[0]), std::to_string(item.chose[1]), std::to_string(item.chose[2]),
             std::to_string(item.none), std::to_string(item.several),
             item.discrimination ? indexText(*item.discrimination) : ""});
    }
    return rows;
}

}  // namespace trigtest
