/*
 * Turns table rows of text into the bytes of a one-sheet Excel workbook. A first pass checks the
 * sizes and measures the columns before anything touches the disk; then libxlsxwriter builds the
 * book in a temporary folder, the finished file is read back into memory, and the folder is
 * removed on the way out. Each body cell is typed by the look of its text, as a number, date, time
 * or plain text, unless its column's heading says that it holds names. Rows must be written in
 * order and the book closed before its file is read. Failures come back as a book carrying a
 * Russian reason.
 */
#include "report/xlsxTable.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "store/platform/fileSystem.h"

namespace trigtest {

// Compares just the last five bytes, ignoring case, so "Table.XLSX" passes and so does a bare
// ".xlsx".
bool isXlsxName(std::string_view name) {
    constexpr std::string_view suffix = ".xlsx";
    if (name.size() < suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    return std::equal(end.begin(), end.end(), suffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

namespace {

constexpr std::string_view unicodeMinus = "\xE2\x88\x92";
// A double keeps 15 decimal digits exactly; a longer number would come back changed.
constexpr std::size_t maxDigits = 15;
// Excel's longest cell, in bytes as the library counts it.
constexpr std::size_t maxCellBytes = 32767;

// Empty text is refused, which is what makes readNumber turn down "5," and ",5".
bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller must already have checked that both positions exist and hold digits.
int twoDigits(std::string_view text, std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// "dd.mm.yyyy", a day of the calendar after Excel's troubled first two months of 1900.
bool readDate(std::string_view text, XlsxCell& cell) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.' || !allDigits(text.substr(0, 2)) ||
        !allDigits(text.substr(3, 2)) || !allDigits(text.substr(6, 4)))
        return false;
    const int day = twoDigits(text, 0), month = twoDigits(text, 3);
    const int year = twoDigits(text, 6) * 100 + twoDigits(text, 8);
    // The whole of 1900 is left out, so 31.12.1900 stays text and 01.01.1901 is the earliest date
    // recognised.
    if (year <= 1900 || month < 1 || month > 12) return false;
    static constexpr std::array<int, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = monthDays[static_cast<std::size_t>(month - 1)] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day < 1 || day > days) return false;
    // The cell is filled in after the last check, so a refused text leaves it untouched for the
    // next reader to try.
    cell.year = year;
    cell.month = month;
    cell.day = day;
    return true;
}

// "hh:mm" of one day.
bool readTime(std::string_view text, XlsxCell& cell) {
    if (text.size() != 5 || text[2] != ':' || !allDigits(text.substr(0, 2)) || !allDigits(text.substr(3, 2)))
        return false;
    const int hour = twoDigits(text, 0), minute = twoDigits(text, 3);
    if (hour > 23 || minute > 59) return false;
    cell.hour = hour;
    cell.minute = minute;
    return true;
}

// Reads an amount with a decimal comma and an optional minus, ASCII or Unicode. A point is not
// accepted, so "1.5" stays text, as does "1,2,3", whose fraction is not all digits.
bool readNumber(std::string_view text, XlsxCell& cell) {
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    } else if (text.starts_with(unicodeMinus)) {
        negative = true;
        text.remove_prefix(unicodeMinus.size());
    }
    // Without a comma find gives npos, and substr then takes the whole text.
    const std::size_t comma = text.find(',');
    const std::string_view whole = text.substr(0, comma);
    const std::string_view fraction =
        comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (!allDigits(whole) || (comma != std::string_view::npos && !allDigits(fraction))) return false;
    // "007" or a code of twenty digits is a name, not an amount.
    if (whole.size() > 1 && whole[0] == '0') return false;
    // Digits on both sides of the comma count together. As the whole part has at least one,
    // decimals stays below maxDigits, which keeps the index in SheetWriter::decimalsFormat within
    // its array.
    if (whole.size() + fraction.size() > maxDigits) return false;
    std::string plain(whole);
    // std::from_chars expects a point whatever the locale, so the comma is replaced: "0,83" is
    // parsed as "0.83".
    if (!fraction.empty()) plain.append(".").append(fraction);
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc{} || end != plain.data() + plain.size()) return false;
    cell.number = negative ? -value : value;
    cell.decimals = static_cast<int>(fraction.size());
    return true;
}

}  // namespace

XlsxCell xlsxCellOf(std::string_view text) {
    XlsxCell cell;
    if (text.empty()) return cell;
    // The order of these tests does not change the outcome: a date needs points and a time needs a
    // colon, and neither passes as a number.
    if (readNumber(text, cell)) {
        cell.kind = XlsxCell::Kind::Number;
    } else if (readDate(text, cell)) {
        cell.kind = XlsxCell::Kind::Date;
    } else if (readTime(text, cell)) {
        cell.kind = XlsxCell::Kind::Time;
    } else if (text.size() == 16 && text[10] == ' ' && readDate(text.substr(0, 10), cell) &&
               readTime(text.substr(11), cell)) {
        cell.kind = XlsxCell::Kind::DateTime;
    } else {
        // A text like "31.12.2026 99:99" has already put its date into the cell before the time is
        // refused, so the cell is started afresh.
        cell = XlsxCell{};
        cell.kind = XlsxCell::Kind::Text;
    }
    return cell;
}

namespace {

// The workbook's own folder, its owner's alone, and gone with everything in it afterwards: the
// library puts its scratch files there too.
class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder() {
        // m_path is set once the folder has really been made, so an empty path means there is
        // nothing to delete. The error_code overload keeps a failed removal from throwing out of
        // the destructor.
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would give two owners to one folder, and the first to go would delete it under the
    // other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    platform::FsError make() {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) return {platform::FsCode::NotFound, "не найдена папка для временных файлов"};
        platform::FsError made;
        // A name already taken is worth another try, up to eight in all; a different error ends
        // the loop at once and is returned. FsError tests true when it holds an error, so !made
        // means success.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::filesystem::path path = temporary / platform::temporaryNameFor("xlsx");
            made = platform::makePrivateFolder(path);
            if (!made) {
                m_path = path;
                return {};
            }
            if (made.code != platform::FsCode::Exists) break;
        }
        return made;
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

platform::FsError readWhole(const std::filesystem::path& path, std::string& bytes) {
    platform::FsError error;
    platform::File file =
        platform::File::open(path, platform::FileAccess::Read, false, platform::FileSharing::Document, error);
    if (error) return error;
    std::uint64_t size = 0;
    if ((error = file.size(size))) return error;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    // A read may bring fewer bytes than asked for, so it is repeated until the size is reached.
    // Zero bytes means the file ended early, and the resize below cuts off the unused tail.
    while (done < bytes.size()) {
        std::size_t got = 0;
        if ((error = file.read(bytes.data() + done, bytes.size() - done, got))) return error;
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return file.close();
}

// Counts UTF-8 characters by skipping continuation bytes, so that Cyrillic columns do not come out
// twice too wide: "Имя" is six bytes but counts as 3.
std::size_t lettersOf(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Writes cells to one sheet, choosing a format by the kind of value. The formats belong to the
// workbook, which frees them when closed, so the writer must not be used after workbook_close.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* book, lxw_worksheet* sheet) : m_book(book), m_sheet(sheet) {
        m_bold = workbook_add_format(book);
        format_set_bold(m_bold);
        m_date = numberFormat("dd.mm.yyyy");
        m_time = numberFormat("hh:mm");
        m_dateTime = numberFormat("dd.mm.yyyy hh:mm");
    }

    // A cell of a column that holds names is written as text whatever it looks like.
    lxw_error write(lxw_row_t row, lxw_col_t column, const std::string& text, bool asText = false) {
        if (text.empty()) return LXW_NO_ERROR;
        // Row 0 is the heading: it is written in bold as text and is not examined for numbers or
        // dates.
        if (row == 0) return worksheet_write_string(m_sheet, row, column, text.c_str(), m_bold);
        const XlsxCell cell = asText ? XlsxCell{XlsxCell::Kind::Text} : xlsxCellOf(text);
        switch (cell.kind) {
            case XlsxCell::Kind::Empty:
                return LXW_NO_ERROR;
            case XlsxCell::Kind::Number:
                return worksheet_write_number(m_sheet, row, column, cell.number,
                                              decimalsFormat(cell.decimals));
            case XlsxCell::Kind::Date:
            case XlsxCell::Kind::Time:
            case XlsxCell::Kind::DateTime: {
                const bool hasDate = cell.kind != XlsxCell::Kind::Time;
                // A zero date tells the library that this is a time alone, stored as a fraction of
                // a day: 18:00 becomes 0.75.
                lxw_datetime moment{hasDate ? cell.year : 0,
                                    hasDate ? cell.month : 0,
                                    hasDate ? cell.day : 0,
                                    cell.hour,
                                    cell.minute,
                                    0};
                lxw_format* format = cell.kind == XlsxCell::Kind::Date   ? m_date
                                     : cell.kind == XlsxCell::Kind::Time ? m_time
                                                                         : m_dateTime;
                return worksheet_write_datetime(m_sheet, row, column, &moment, format);
            }
            case XlsxCell::Kind::Text:
                break;
        }
        return worksheet_write_string(m_sheet, row, column, text.c_str(), nullptr);
    }

private:
    lxw_format* numberFormat(const char* pattern) {
        lxw_format* format = workbook_add_format(m_book);
        format_set_num_format(format, pattern);
        return format;
    }
    // The digits after the comma as the table wrote them: "0,50" stays "0,50", not "0,5".
    lxw_format* decimalsFormat(int decimals) {
        // Each format is made at first use and kept through this reference, so a column of a
        // hundred thousand shares adds one format to the book instead of one per cell. Two
        // decimals give the pattern "0.00"; the point is Excel's own notation, and the program
        // shows the separator of the user's locale.
        lxw_format*& format = m_decimals[static_cast<std::size_t>(decimals)];
        if (!format) {
            std::string pattern = "0";
            if (decimals > 0) pattern += "." + std::string(static_cast<std::size_t>(decimals), '0');
            format = numberFormat(pattern.c_str());
        }
        return format;
    }

    lxw_workbook* m_book;
    lxw_worksheet* m_sheet;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_time = nullptr;
    lxw_format* m_dateTime = nullptr;
    std::array<lxw_format*, maxDigits + 1> m_decimals{};
};

std::string bookFailure(lxw_error error) {
    switch (error) {
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return "в таблице есть ячейка длиннее, чем позволяет Excel";
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "не хватило памяти, чтобы составить книгу Excel";
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "не удалось записать книгу Excel во временную папку";
        default:
            return "не удалось составить книгу Excel";
    }
}

XlsxBook failed(std::string reason) {
    XlsxBook book;
    book.error = std::move(reason);
    return book;
}

// The heading must match exactly, letter case included. A new column of names or codes has to be
// added here, or its all-digit cells will be written as numbers.
bool namesSomething(std::string_view heading) {
    static constexpr std::array<std::string_view, 7> names{"Логин", "Фамилия",   "Имя",   "Отчество",
                                                           "Класс", "Компьютер", "Ученик"};
    return std::find(names.begin(), names.end(), heading) != names.end();
}

}  // namespace

XlsxBook xlsxTable(const std::vector<CsvRow>& rows, const std::string& sheetName) {
    if (rows.size() > LXW_ROW_MAX) return failed("в таблице больше строк, чем помещается на лист Excel");
    // The longest cell of each column, in characters. It grows to the widest row, so its size is
    // also the number of columns, and textColumns can be indexed for rows longer than the heading.
    std::vector<std::size_t> widths;
    for (const CsvRow& row : rows) {
        if (row.size() > LXW_COL_MAX)
            return failed("в таблице больше столбцов, чем помещается на лист Excel");
        if (row.size() > widths.size()) widths.resize(row.size(), 0);
        for (std::size_t column = 0; column < row.size(); ++column) {
            // This limit is in bytes while the width is in characters. Checking it here reports an
            // overlong cell before any folder or book exists.
            if (row[column].size() > maxCellBytes)
                return failed("в таблице есть ячейка длиннее, чем позволяет Excel");
            widths[column] = std::max(widths[column], lettersOf(row[column]));
        }
    }

    // Declared ahead of the book and the reading, so its destructor clears the disk on each return
    // below.
    ScratchFolder folder;
    if (const platform::FsError error = folder.make())
        return failed("не удалось создать временную папку для книги Excel: " + error.reason);
    const std::filesystem::path file = folder.path() / "table.xlsx";
    std::string folderName, fileName;
    if (platform::FsError error = platform::narrowNameOf(folder.path(), folderName))
        return failed("не удалось подготовить временную папку для книги Excel: " + error.reason);
    // The library takes a narrow name, while readWhole opens the path in `file`. The two must go
    // on naming the same file, so a change of "table.xlsx" has to be made in both.
    fileName = folderName + static_cast<char>(std::filesystem::path::preferred_separator) + "table.xlsx";

    // Rows go to the scratch files as they are written, so a hundred thousand results do not
    // stay in memory as cells; the strings are then kept in the cells themselves.
    lxw_workbook_options options{};
    // In this mode a row is flushed when the next one begins and cannot be returned to, which is
    // why the loops below go strictly row by row.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folderName.data();
    lxw_workbook* book = workbook_new_opt(fileName.c_str(), &options);
    if (!book) return failed("не удалось создать книгу Excel во временной папке");
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.c_str());
    // The library refuses a sheet name that Excel would not accept, such as one longer than 31
    // characters.
    if (!sheet) {
        // Called to free the book; its result does not matter, as the failure is already known.
        workbook_close(book);
        return failed("не удалось добавить лист в книгу Excel");
    }

    // A little room beside the longest cell, and no column so wide that the next is off screen.
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // A longest cell of 10 characters gives width 12, one of 100 is held to 80, and a column
        // of empty cells gets 2.
        const double width = static_cast<double>(std::min<std::size_t>(widths[column] + 2, 80));
        worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                             nullptr);
    }
    if (!rows.empty()) worksheet_freeze_panes(sheet, 1, 0);

    // Logins, names and classes are names even when all digits ("101"): a number would lose its
    // leading zeros, be summed, and sort apart from the other names.
    std::vector<bool> textColumns(widths.size(), false);
    // The first row decides for the whole column. Columns beyond the heading stay false, so their
    // cells are judged by their look.
    if (!rows.empty()) {
        for (std::size_t column = 0; column < rows[0].size(); ++column)
            textColumns[column] = namesSomething(rows[0][column]);
    }
    SheetWriter writer(book, sheet);
    lxw_error written = LXW_NO_ERROR;
    // The first error stops both loops and is kept in `written` for the message below.
    for (std::size_t row = 0; row < rows.size() && written == LXW_NO_ERROR; ++row) {
        for (std::size_t column = 0; column < rows[row].size() && written == LXW_NO_ERROR; ++column) {
            written = writer.write(static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                   rows[row][column], textColumns[column]);
        }
    }
    // Closing assembles the file and frees the book, so it is done even after a failed write. When
    // both fail, the write error is reported, since it came first.
    const lxw_error closed = workbook_close(book);
    if (written != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        return failed(bookFailure(written != LXW_NO_ERROR ? written : closed));
    }

    XlsxBook result;
    // The file is complete only after the close above, so it cannot be read any sooner.
    if (const platform::FsError error = readWhole(file, result.bytes))
        return failed("не удалось прочитать составленную книгу Excel: " + error.reason);
    result.ok = true;
    return result;
}

}  // namespace trigtest
