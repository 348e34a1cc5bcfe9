#include "report/teacherTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace trigtest {

namespace {

std::optional<int> digits(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? std::nullopt : std::optional<int>(value);
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Logins to the first account holding each, as at login.
std::unordered_map<std::string_view, const AccountRecord*> accountsByLogin(
    const std::vector<AccountRecord>& accounts) {
    std::unordered_map<std::string_view, const AccountRecord*> byLogin;
    byLogin.reserve(accounts.size());
    for (const AccountRecord& account : accounts) byLogin.try_emplace(account.login, &account);
    return byLogin;
}

std::string answerCell(const AttemptRecord& record, int question) {
    std::string ticked;
    for (int option = 1; option <= 3; ++option) {
        if (!record.boxes[static_cast<std::size_t>((question - 2) * 3 + option - 1)]) continue;
        if (!ticked.empty()) ticked += ",";
        ticked += std::to_string(option);
    }
    if (ticked.empty()) ticked = "—";
    return ticked + (record.right[static_cast<std::size_t>(question - 2)] ? " ✓" : " ✗");
}

}  // namespace

bool Period::contains(const std::optional<AttemptRecord>& details) const {
    if (!limited()) return true;
    if (!details) return false;
    const long long at = details->time.localMinutes();
    return (!from || at >= *from) && (!to || at <= *to);
}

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
    next.month = *month % 12 + 1;
    next.year = *month == 12 ? *year + 1 : *year;
    AttemptTime first = time;
    first.day = 1;
    if (*day > (next.localMinutes() - first.localMinutes()) / 1440) return std::nullopt;
    if (text.size() == 10) return time.localMinutes() + (isEnd ? 1439 : 0);
    if (text[10] != 'T' || text[13] != ':') return std::nullopt;
    const auto hour = digits(text.substr(11, 2));
    const auto minute = digits(text.substr(14, 2));
    if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
    return time.localMinutes() + *hour * 60 + *minute;
}

AttemptTime minuteTime(long long localMinutes) {
    // The civil date of a day number, as in H. Hinnant's algorithm.
    const long long days = (localMinutes >= 0 ? localMinutes : localMinutes - 1439) / 1440;
    const long long minuteOfDay = localMinutes - days * 1440;
    const long long z = days;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day, static_cast<int>(minuteOfDay / 60), static_cast<int>(minuteOfDay % 60), 0, 0};
}

std::string dateText(const AttemptTime& t) {
    return twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year);
}

std::string clockText(const AttemptTime& t) { return twoDigits(t.hour) + ":" + twoDigits(t.minute); }

std::vector<CsvRow> detailedResultRows(const DetailedResults& data, const Period& period) {
    const auto byLogin = accountsByLogin(data.accounts);
    std::vector<CsvRow> rows{{"№", "Логин", "Фамилия", "Имя", "Оценка", "Дата", "Время", "Вариант", "Верно"}};
    for (int question = 2; question <= 8; ++question)
        rows[0].push_back("Задание " + std::to_string(question));
    rows.reserve(data.results.size() + 1);
    for (std::size_t i = 0; i < data.results.size(); ++i) {
        const std::optional<AttemptRecord>& details = data.details[i];
        if (!period.contains(details)) continue;
        const ResultRecord& result = data.results[i];
        const auto found = byLogin.find(result.login);
        const AccountRecord* account = found == byLogin.end() ? nullptr : found->second;
        CsvRow row{std::to_string(i + 1), result.login, account ? account->surname : "",
                   account ? account->firstName : "", result.grade};
        row.reserve(16);
        if (details) {
            row.push_back(dateText(details->time));
            row.push_back(clockText(details->time));
            row.push_back(std::to_string(details->variant));
            row.push_back(std::to_string(details->score));
            for (int question = 2; question <= 8; ++question) row.push_back(answerCell(*details, question));
        } else {
            row.resize(16);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string detailedResultsCsv(const DetailedResults& data, const Period& period, std::size_t& rows) {
    const auto byLogin = accountsByLogin(data.accounts);
    // Every answer cell there can be: three boxes ticked or not, right or wrong; each with its
    // separator in front, in a slot of its own to copy whole.
    struct Cell {
        char bytes[16];
        std::size_t size;
    };
    std::array<Cell, 16> cells{};
    for (std::size_t pattern = 0; pattern < 16; ++pattern) {
        AttemptRecord sample;
        for (std::size_t option = 0; option < 3; ++option) sample.boxes[option] = (pattern >> option) & 1U;
        sample.right[0] = (pattern & 8U) != 0;
        const std::string cell = ";" + csvField(answerCell(sample, 2));
        static_assert(sizeof(Cell::bytes) >= 1 + 5 + 4);  // ";1,2,3 ✗"
        std::memcpy(cells[pattern].bytes, cell.data(), cell.size());
        cells[pattern].size = cell.size();
    }
    // A student's login and names, as fields, once per student rather than once per result.
    std::unordered_map<std::string_view, std::string> studentFields;
    std::string out = csvTable({detailedResultRows({}, period)[0]});
    // Room for rows of every result, made once: memory reserved is not touched until written,
    // so rows shorter than this cost only what they take. A row is a hundred bytes and some
    // with details (its answer cells alone are fifty), some forty without.
    out.reserve(out.size() + data.results.size() * 160 + 256);
    // Rows are written through a pointer into a block, and the block added to the table when full.
    std::vector<char> block(64 << 10);
    std::size_t used = 0;
    std::string unusualGrade;
    rows = 0;
    for (std::size_t i = 0; i < data.results.size(); ++i) {
        const std::optional<AttemptRecord>& details = data.details[i];
        if (!period.contains(details)) continue;
        ++rows;
        const ResultRecord& result = data.results[i];
        auto [fields, fresh] = studentFields.try_emplace(result.login);
        if (fresh) {
            const auto found = byLogin.find(result.login);
            const AccountRecord* account = found == byLogin.end() ? nullptr : found->second;
            std::string& text = fields->second;
            text += ';';
            appendCsvField(text, result.login);
            text += ';';
            if (account) appendCsvField(text, account->surname);
            text += ';';
            if (account) appendCsvField(text, account->firstName);
            text += ';';
        }
        // A grade "2" to "5" is its own field; anything else (a damaged line) goes the long way.
        std::string_view grade = result.grade;
        if (gradeValue(grade) == 0) {
            unusualGrade.clear();
            appendCsvField(unusualGrade, grade);
            grade = unusualGrade;
        }
        const std::size_t need = 24 + fields->second.size() + grade.size() + 48 + 7 * sizeof(Cell::bytes) + 2;
        if (block.size() - used < need) {
            out.append(block.data(), used);
            used = 0;
            if (block.size() < need) block.resize(need);
        }
        char* at = block.data() + used;
        const auto number = [&at](long long value) {
            char digits[24];
            int length = 0;
            do {
                digits[length++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value > 0);
            while (length > 0) *at++ = digits[--length];
        };
        const auto two = [&at](int value) {
            *at++ = static_cast<char>('0' + value / 10 % 10);
            *at++ = static_cast<char>('0' + value % 10);
        };
        const auto text = [&at](std::string_view bytes) {
            std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
        };
        number(static_cast<long long>(i + 1));
        text(fields->second);
        text(grade);
        if (!details) {
            text(";;;;;;;;;;;\r\n");
        } else {
            const AttemptTime& t = details->time;
            *at++ = ';';
            two(t.day);
            *at++ = '.';
            two(t.month);
            *at++ = '.';
            number(t.year);
            *at++ = ';';
            two(t.hour);
            *at++ = ':';
            two(t.minute);
            *at++ = ';';
            number(details->variant);
            *at++ = ';';
            number(details->score);
            for (std::size_t q = 0; q < 7; ++q) {
                std::size_t pattern = details->right[q] ? 8U : 0U;
                for (std::size_t option = 0; option < 3; ++option)
                    pattern |= details->boxes[q * 3 + option] ? 1U << option : 0U;
                // The whole slot is copied; only its own bytes count.
                std::memcpy(at, cells[pattern].bytes, sizeof(Cell::bytes));
                at += cells[pattern].size;
            }
            *at++ = '\r';
            *at++ = '\n';
        }
        used = static_cast<std::size_t>(at - block.data());
    }
    out.append(block.data(), used);
    return out;
}

std::vector<CsvRow> detailedSummaryRows(const DetailedResults& data, const Period& period) {
    const std::vector<StudentTally> students = tallyStudents(
        data.results, [&](std::size_t i) { return period.contains(data.details[i]); },
        [&](std::size_t i) { return data.details[i].has_value(); });
    const auto byLogin = accountsByLogin(data.accounts);
    std::vector<CsvRow> rows{
        {"Логин", "Фамилия", "Имя", "Попыток", "Последняя", "Лучшая", "Средняя", "Последняя попытка"}};
    rows.reserve(students.size() + 1);
    for (const StudentTally& student : students) {
        const auto found = byLogin.find(student.login);
        const AccountRecord* account = found == byLogin.end() ? nullptr : found->second;
        const bool detailed = student.lastMarked < data.details.size();
        rows.push_back({std::string(student.login), account ? account->surname : "",
                        account ? account->firstName : "", std::to_string(student.attempts),
                        std::string(student.last), student.graded > 0 ? std::to_string(student.best) : "",
                        meanText(student.sum, student.graded),
                        detailed ? dateText(data.details[student.lastMarked]->time) : ""});
    }
    return rows;
}

std::vector<ItemStats> itemAnalysis(const DetailedResults& data, const Period& period) {
    // How many attempts of each variant answered each question one way (the boxes ticked and
    // right or wrong) with so many right among the other six: seven counts per attempt, and
    // every figure of the table is a sum of them, kept whole, so the only rounding is the
    // last division.
    constexpr std::size_t patterns = 16;  // three boxes, and right
    constexpr std::size_t others = 7;     // 0 to 6 right among the other questions
    std::vector<long long> counts(5 * 7 * patterns * others, 0);
    for (std::size_t i = 0; i < data.results.size(); ++i) {
        const std::optional<AttemptRecord>& details = data.details[i];
        if (!details || !period.contains(details)) continue;
        int rightTotal = 0;
        for (const bool right : details->right) rightTotal += right ? 1 : 0;
        long long* const variant = counts.data() + static_cast<std::size_t>(details->variant - 1) * 7 * patterns * others;
        for (std::size_t q = 0; q < 7; ++q) {
            const bool right = details->right[q];
            const std::size_t pattern = (details->boxes[q * 3] ? 1U : 0U) | (details->boxes[q * 3 + 1] ? 2U : 0U) |
                                        (details->boxes[q * 3 + 2] ? 4U : 0U) | (right ? 8U : 0U);
            const auto y = static_cast<std::size_t>(rightTotal - (right ? 1 : 0));
            ++variant[(q * patterns + pattern) * others + y];
        }
    }
    std::vector<ItemStats> items;
    items.reserve(6 * 7);
    for (const int variant : {1, 2, 3, 4, 5, 0}) {
        for (std::size_t q = 0; q < 7; ++q) {
            ItemStats stats;
            stats.variant = variant;
            stats.question = static_cast<int>(q) + 2;
            long long x = 0, y = 0, xy = 0, yy = 0;
            for (int v = 1; v <= 5; ++v) {
                if (variant != 0 && v != variant) continue;
                const long long* const at = counts.data() + (static_cast<std::size_t>(v - 1) * 7 + q) * patterns * others;
                for (std::size_t pattern = 0; pattern < patterns; ++pattern) {
                    for (std::size_t other = 0; other < others; ++other) {
                        const long long n = at[pattern * others + other];
                        if (n == 0) continue;
                        const auto count = static_cast<std::size_t>(n);
                        const long long right = (pattern & 8U) != 0 ? 1 : 0;
                        const auto otherRight = static_cast<long long>(other);
                        stats.attempts += count;
                        stats.right += right != 0 ? count : 0;
                        int ticked = 0;
                        for (std::size_t option = 0; option < 3; ++option) {
                            if ((pattern >> option & 1U) == 0) continue;
                            stats.chose[option] += count;
                            ++ticked;
                        }
                        if (ticked == 0) stats.none += count;
                        if (ticked > 1) stats.several += count;
                        x += n * right;
                        y += n * otherRight;
                        xy += n * right * otherRight;
                        yy += n * otherRight * otherRight;
                    }
                }
            }
            const auto n = static_cast<long long>(stats.attempts);
            if (stats.attempts >= minimumForDiscrimination) {
                // x is 0 or 1, so the sum of its squares is its sum.
                const long long covariance = n * xy - x * y;
                const long long varianceX = n * x - x * x;
                const long long varianceY = n * yy - y * y;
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
    const std::size_t hundredths = (part * 200 + whole) / (2 * whole);
    return std::to_string(hundredths / 100) + "," + twoDigits(static_cast<int>(hundredths % 100));
}

std::string indexText(double index) {
    const long long hundredths = std::llround(index * 100);
    const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
    // A minus sign, not a hyphen: a spreadsheet would take "-0,12" for the start of a formula.
    return (hundredths < 0 ? "−" : "") + std::to_string(magnitude / 100) + "," +
           twoDigits(static_cast<int>(magnitude % 100));
}

std::vector<CsvRow> itemRows(const std::vector<ItemStats>& items) {
    std::vector<CsvRow> rows{{"Вариант", "Вопрос", "Попыток", "Верно", "Доля верных", "Выбрали 1",
                              "Выбрали 2", "Выбрали 3", "Без ответа", "Несколько", "Индекс различения"}};
    for (const ItemStats& item : items) {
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
