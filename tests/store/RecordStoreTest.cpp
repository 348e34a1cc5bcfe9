/*
 * Checks what RecordStore leaves on disk and what it reads back, against real files in a temporary
 * folder. Test input is mostly put down as raw bytes past the store, a store method is called, and
 * then both the returned value and the file's bytes are compared, because line ends, blanks and
 * the code page are part of the format. Refused or failed calls are caught as StoreError, and its
 * kind or text is looked at along with the state of the folder. The parameterised suites run one
 * such sequence over a table of values, among them broken UTF-8 and the extreme numbers. Faults
 * that a disk will not produce on demand are injected through the store's fault hook.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "store/RecordStore.h"
#include "store/codepage.h"
#include "support/TempStore.h"
#include "support/testSystem.h"

namespace trigtest {
namespace {

// Gives each test its own folder and store. The two helpers go straight to the files, so a fault
// in the store's reading cannot hide one in its writing.
class RecordStoreTest : public ::testing::Test {
protected:
    std::string bytes(const char* file) const { return m_temp.read(file); }
    void write(const char* file, const std::string& content) { m_temp.write(file, content); }

    test::TempStore m_temp;
    // Refers to the store that m_temp hands out, so m_temp has to be declared first: members are
    // initialised in the order of declaration.
    RecordStore& m_store = m_temp.store();
};

// A missing counter is no error here, unlike in readValues and readFirstNumber: the read itself
// creates the file with one zero line.
TEST_F(RecordStoreTest, ReadCounterOnMissingFileStartsItAtZero) {
    EXPECT_EQ(m_store.readCounter("kol.erm"), 0);
    EXPECT_EQ(bytes("kol.erm"), " 0 \r\n");
}

TEST_F(RecordStoreTest, ReadCounterKeepsTheFirstValueAndAppendsAZeroLine) {
    write("kol.erm", " 4 \r\n");
    EXPECT_EQ(m_store.readCounter("kol.erm"), 4);
    EXPECT_EQ(bytes("kol.erm"), " 4 \r\n 0 \r\n");
    // After the first read the last line is 0, yet the answer is still 4: the first line is the
    // counter, whatever has been appended below it.
    EXPECT_EQ(m_store.readCounter("kol.erm"), 4);
}

TEST_F(RecordStoreTest, CounterIsWrittenWithBlanksAroundIt) {
    // The LL suffix makes the element a number and not a text. Numbers get a blank on each side,
    // while a text such as "ann" is written just as it is.
    m_store.replaceFile("kol.erm", {12LL});
    EXPECT_EQ(bytes("kol.erm"), " 12 \r\n");
    EXPECT_EQ(m_store.readFirstNumber("kol.erm"), 12);
}

TEST_F(RecordStoreTest, ReplaceFileOverwritesAndLeavesNoTemporaryBehind) {
    write("fam.erm", "old\r\nlines\r\n");
    m_store.replaceFile("fam.erm", {std::string("ann")});
    EXPECT_EQ(bytes("fam.erm"), "ann\r\n");
    // Counts the entries of the folder. One means that fam.erm is alone, so a forgotten temporary
    // of any name would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_temp.directory()), {}), 1);
}

TEST_F(RecordStoreTest, TextValuesReadBackAsTheyWereTypedButTrimmed) {
    // A comma and a lone quote have no special meaning in the format, and an empty value is a line
    // of its own, so five values make five lines.
    const std::vector<std::string> typed{"a,b", "\"quoted", "  padded\t ", "Иванов", ""};
    for (const auto& value : typed) m_store.appendValue("formlogin.erm", value);
    EXPECT_EQ(m_store.readValues("formlogin.erm", 5),
              (std::vector<std::string>{"a,b", "\"quoted", "padded", "Иванов", ""}));
    // The blanks are still in the file, so trimming happens on reading and not on writing. The
    // surname is six bytes, one per letter, because the file is in Windows-1251 although the
    // strings in memory are UTF-8.
    EXPECT_EQ(bytes("formlogin.erm"), "a,b\r\n\"quoted\r\n  padded\t \r\n\xC8\xE2\xE0\xED\xEE\xE2\r\n\r\n");
}

TEST_F(RecordStoreTest, ReadsFilesWithBareLineFeedsAndNoFinalLineEnd) {
    // One file with all three endings: a bare line feed after ann, a carriage return and line feed
    // after bob, and nothing after cid. None of them may leak into a value or lose the last one.
    write("formlogin.erm", "ann\nbob\r\ncid");
    EXPECT_EQ(m_store.readValues("formlogin.erm", 3), (std::vector<std::string>{"ann", "bob", "cid"}));
}

TEST_F(RecordStoreTest, AppendStartsANewLineAfterAnUnterminatedLastLine) {
    // Without the missing line end being supplied first, the two values would run together as
    // "ann5" and be read back as one.
    write("itog.erm", "ann");
    m_store.appendValue("itog.erm", "5");
    EXPECT_EQ(bytes("itog.erm"), "ann\r\n5\r\n");
}

TEST_F(RecordStoreTest, EnsureFileExistsKeepsExistingLines) {
    write("formlogin.erm", "a\r\nb\r\nc\r\n");
    m_store.ensureFileExists("formlogin.erm");
    EXPECT_EQ(bytes("formlogin.erm"), "a\r\nb\r\nc\r\n");
    // A file that is not there is created with no lines at all, unlike a counter, which starts
    // with a zero line.
    m_store.ensureFileExists("formimja.erm");
    EXPECT_TRUE(m_store.exists("formimja.erm"));
    EXPECT_EQ(bytes("formimja.erm"), "");
}

TEST_F(RecordStoreTest, ForEachValueStopsWhenAskedAndAtTheLimit) {
    write("itog.erm", "a\r\nb\r\nc\r\nd\r\n");
    std::vector<std::string> seen;
    // Returning false ends the walk. The text is copied into a string here, so the list does not
    // depend on how long the view stays valid.
    const auto collect = [&](std::string_view v) {
        seen.emplace_back(v);
        return v != "b";
    };
    // The value that stopped the walk counts as visited: a and b were seen, c and d were not, so
    // the result is 2.
    EXPECT_EQ(m_store.forEachValue("itog.erm", std::nullopt, collect), 2u);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    seen.clear();
    // The limit ends the walk after a, although the callback asked for more. With no limit and a
    // callback that never stops, all four lines are counted.
    EXPECT_EQ(m_store.forEachValue("itog.erm", 1, collect), 1u);
    EXPECT_EQ(m_store.forEachValue("itog.erm", std::nullopt, [](std::string_view) { return true; }), 4u);
}

TEST_F(RecordStoreTest, KeepFirstValuesDropsOnlyTheTail) {
    write("formlogin.erm", "a\r\nb\r\nc\r\n");
    // The result is the number of values that remain, not the number asked for: 5 are wanted, 3
    // exist, so 3 comes back and the file stays as it was.
    EXPECT_EQ(m_store.keepFirstValues("formlogin.erm", 5), 3u);
    EXPECT_EQ(m_store.keepFirstValues("formlogin.erm", 3), 3u);
    EXPECT_EQ(bytes("formlogin.erm"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(m_store.keepFirstValues("formlogin.erm", 1), 1u);
    EXPECT_EQ(bytes("formlogin.erm"), "a\r\n");
    // Zero is a valid count and leaves no content, which is different from being asked to keep
    // more than there is.
    EXPECT_EQ(m_store.keepFirstValues("formlogin.erm", 0), 0u);
    EXPECT_EQ(bytes("formlogin.erm"), "");
}

TEST_F(RecordStoreTest, DeleteFileRemovesAndToleratesAMissingFile) {
    write("fam.erm", "ann\r\n");
    m_store.deleteFile("fam.erm");
    EXPECT_FALSE(m_store.exists("fam.erm"));
    // The file is already gone after the first call, so deleting can be repeated without asking
    // first whether the file exists.
    EXPECT_NO_THROW(m_store.deleteFile("fam.erm"));
}

// RecordStoreTest already brings ::testing::Test with it, so only the parameter interface is
// added. TestWithParam would bring in a second copy of that base.
class UnstorableValueTest : public RecordStoreTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnstorableValueTest, IsRefusedBeforeTheFileIsTouched) {
    write("formlogin.erm", "ann\r\n");
    // The static check and the writing methods have to agree: a value with a problem here must
    // also be refused by appendValue and replaceFile below.
    EXPECT_TRUE(RecordStore::problemWith(GetParam()).has_value());
    // A try block instead of EXPECT_THROW, because the kind and the message of the error are
    // needed. If nothing is thrown, FAIL leaves the test.
    try {
        m_store.appendValue("formlogin.erm", GetParam());
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::BadValue);
        EXPECT_NE(std::string(e.what()).find("formlogin.erm"), std::string::npos);
    }
    // Replacing is the more dangerous case, since it could destroy the old content before it finds
    // the bad value. The next line shows that ann is still there.
    EXPECT_THROW(m_store.replaceFile("formlogin.erm", {GetParam()}), StoreError);
    EXPECT_EQ(bytes("formlogin.erm"), "ann\r\n");
}

// A line feed or carriage return would split one value into two records. The NUL case needs its
// length of 8, since a string built from the bare literal would end after "nul". The Chinese
// characters and the emoji have no place in Windows-1251, and the last value ends in a lead byte
// with nothing after it.
INSTANTIATE_TEST_SUITE_P(Values, UnstorableValueTest,
                         ::testing::Values(std::string("two\nlines"), std::string("cr\rhere"),
                                           std::string("nul\0byte", 8), std::string("汉字"),
                                           std::string("smile😀"), std::string("bad\xC3")));

TEST_F(RecordStoreTest, ProblemNamesTheCharacterTheCodePageLacks) {
    const auto problem = RecordStore::problemWith("abc汉");
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("汉"), std::string::npos);
    // These characters lie outside the plain Russian alphabet block but do exist in Windows-1251,
    // so a check that lets through just ASCII and the basic letters would be too strict.
    EXPECT_FALSE(RecordStore::problemWith("Ёжик № 5 «€»").has_value());
}

TEST_F(RecordStoreTest, ReadingFailuresSayWhatIsWrong) {
    try {
        // Reading values does not create the file, in contrast to readCounter. The last line of
        // the test confirms that nothing appeared.
        m_store.readValues("kontrolk.erm", 1);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Missing);
        EXPECT_NE(std::string(e.what()).find("«kontrolk.erm»"), std::string::npos);
    }
    write("formlogin.erm", "a\r\n");
    try {
        // One line is there and two are asked for. The caller gets an error and not a shorter
        // vector, so it may rely on the size it asked for.
        m_store.readValues("formlogin.erm", 2);
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::ShortFile);
    }
    EXPECT_FALSE(m_store.exists("kontrolk.erm"));
}

TEST_F(RecordStoreTest, ACounterThatIsNoNumberIsReported) {
    // Letters, digits with a letter after them, a negative number, and an empty first line. In the
    // last case the valid 3 on the second line does not help, because the counter is the first
    // line.
    for (const char* content : {"abc\r\n", "3x\r\n", "-1\r\n", "\r\n 3 \r\n"}) {
        write("kontrolk.erm", content);
        try {
            m_store.readFirstNumber("kontrolk.erm");
            FAIL() << content;
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::BadCounter) << content;
        }
    }
}

TEST_F(RecordStoreTest, FailedReplaceKeepsNoTemporaryAndReportsTheFile) {
    // A folder where the file should be is never replaced.
    std::filesystem::create_directory(m_temp.directory() / "kol.erm");
    // Something inside keeps the folder from being taken for an empty one that could be removed to
    // make room.
    std::filesystem::create_directory(m_temp.directory() / "kol.erm" / "inside");
    try {
        m_store.replaceFile("kol.erm", {1LL});
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Unusable);
        EXPECT_NE(std::string(e.what()).find("kol.erm"), std::string::npos);
    }
    // The iterator does not descend, so "inside" is not counted. One entry means that the folder
    // is still there and the temporary is not.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_temp.directory()), {}), 1);
    EXPECT_THROW(m_store.appendValue("kol.erm", 1LL), StoreError);
}

TEST_F(RecordStoreTest, FaultHookFailsTheOperationItNames) {
    m_store.setFaultHook([](RecordStore::Operation op, std::string_view file) {
        // The hook is told the operation and the file before it decides. Throwing makes the
        // operation fail, returning lets it go on.
        if (op == RecordStore::Operation::AppendValue)
            throw StoreError(StoreError::Kind::Write, std::string(file), "");
    });
    EXPECT_THROW(m_store.appendValue("itog.erm", "ann"), StoreError);
    // The failed append must not leave an empty file behind, which a later read could take for a
    // valid one.
    EXPECT_FALSE(m_store.exists("itog.erm"));
    // The hook is still installed, but replacing is a different operation, so it goes through.
    EXPECT_NO_THROW(m_store.replaceFile("itog.erm", {std::string("ann")}));
}

// One way of adding lines, with the file on which the close is to fail. The function may call any
// store method, so appends of different shapes share one test.
struct LateCloseCase {
    const char* name;
    const char* file;
    std::function<void(RecordStore&)> append;
    std::string bytes;  // the file's afterwards; it held "ann" or the counter 3 before
};

// Found by googletest through the namespace of the type. Without it a failure message would show
// the case as raw bytes.
void PrintTo(const LateCloseCase& c, std::ostream* os) { *os << c.name; }

class LateCloseTest : public RecordStoreTest, public ::testing::WithParamInterface<LateCloseCase> {};

// The sync succeeded, so the line is stored: a close that fails after it is no failure, or the
// student would finish again and be recorded twice.
TEST_P(LateCloseTest, AFailingCloseAfterTheSyncIsNoFailure) {
    const LateCloseCase& c = GetParam();
    m_temp.write("itog.erm", "ann\r\n");
    m_temp.write("kol.erm", " 3 \r\n");
    // Makes the fault happen once, and proves that it happened: if the hook never matched the
    // file, the test would otherwise pass without having tested anything. The hook refers to this
    // local, so it is of use just within the test body.
    bool injected = false;
    m_store.setFaultHook([&](RecordStore::Operation, std::string_view file) {
        if (!injected && file == c.file) {
            injected = true;
            throw RecordStore::LateCloseFailure{};
        }
    });
    EXPECT_NO_THROW(c.append(m_store));
    EXPECT_TRUE(injected);
    // The bytes show that the line was stored exactly once: neither lost nor written again by a
    // retry.
    EXPECT_EQ(m_temp.read(c.file), c.bytes);
}

// Reading the counter belongs here too, since readCounter appends a zero line: it must still
// return 3 and leave " 0 " below it. The pair has to end up complete, both lines in order. The
// last argument names each test after its row instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Appends, LateCloseTest,
    ::testing::Values(LateCloseCase{"Text", "itog.erm",
                                    [](RecordStore& s) { s.appendValue("itog.erm", "bob"); },
                                    "ann\r\nbob\r\n"},
                      LateCloseCase{"Number", "itog.erm",
                                    [](RecordStore& s) { s.appendValue("itog.erm", 4LL); }, "ann\r\n 4 \r\n"},
                      LateCloseCase{"Pair", "itog.erm",
                                    [](RecordStore& s) {
                                        s.appendValues("itog.erm", {std::string("bob"), std::string("5")});
                                    },
                                    "ann\r\nbob\r\n5\r\n"},
                      LateCloseCase{"Counter", "kol.erm",
                                    [](RecordStore& s) { EXPECT_EQ(s.readCounter("kol.erm"), 3); },
                                    " 3 \r\n 0 \r\n"}),
    [](const auto& row) { return std::string(row.param.name); });

// The expected line is given without its line end, which the test adds.
struct NumberCase {
    const char* name;
    long long number;
    const char* line;
};

class NumberLineTest : public RecordStoreTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberLineTest, TheSignOrABlankComesFirstAndABlankLast) {
    // Once as a whole new file and once as an appended line, so that both ways of writing must
    // format the number alike. The file then holds the same line twice.
    m_store.replaceFile("kol.erm", {GetParam().number});
    m_store.appendValue("kol.erm", GetParam().number);
    const std::string line = std::string(GetParam().line) + "\r\n";
    EXPECT_EQ(bytes("kol.erm"), line + line);
}

// The smallest value is the awkward one: its magnitude is one more than the largest long long, so
// a formatter that negates the number first would overflow.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberLineTest,
    ::testing::Values(NumberCase{"Zero", 0, " 0 "}, NumberCase{"Positive", 12, " 12 "},
                      NumberCase{"Negative", -5, "-5 "},
                      NumberCase{"Largest", std::numeric_limits<long long>::max(), " 9223372036854775807 "},
                      NumberCase{"Smallest", std::numeric_limits<long long>::min(), "-9223372036854775808 "}),
    [](const auto& row) { return std::string(row.param.name); });

// The error repeats the bad content for the reader, but at most 40 characters of it, since a
// damaged file can hold one line of any length.
TEST_F(RecordStoreTest, ADamagedCounterIsQuotedOnlyInPart) {
    struct Case {
        std::string content;
        std::string quoted;
    };
    // 60,000 characters are cut to 40 plus an ellipsis. Exactly 40 are quoted whole with no
    // ellipsis, which pins the limit.
    const Case cases[] = {
        {std::string(60'000, 'x'), std::string(40, 'x') + "…"},
        // Cut between characters, never inside one: 100 times "я" in Windows-1251.
        {std::string(100, '\xFF'),
         [] {
             // The letter is one byte in the file but two in the UTF-8 message, so 40 letters take
             // 80 bytes. Cutting the message at 40 bytes would give just 20 letters.
             std::string forty;
             for (int i = 0; i < 40; ++i) forty += "я";
             return forty + "…";
         }()},
        {std::string(40, 'y'), std::string(40, 'y')},
    };
    for (const Case& c : cases) {
        write("kontrolk.erm", c.content + "\r\n");
        try {
            m_store.readFirstNumber("kontrolk.erm");
            FAIL() << "no error";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::BadCounter);
            EXPECT_EQ(e.reason(), "вместо числа записано «" + c.quoted + "»");
        }
    }
}

class BadSequenceTest : public RecordStoreTest, public ::testing::WithParamInterface<std::string> {};

// Bytes that are no UTF-8 are bad input, not a character the code page lacks.
TEST_P(BadSequenceTest, IsReportedAsBadBytes) {
    const std::string reason = "значение содержит неверную последовательность байтов";
    // Compares an optional with a string: an empty optional, meaning no problem, is unequal and
    // fails as well.
    EXPECT_EQ(RecordStore::problemWith(GetParam()), reason);
    try {
        m_store.appendValue("formfamil.erm", GetParam());
        FAIL() << "no error";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::BadValue);
        EXPECT_EQ(e.reason(), reason);
    }
    // The value is checked before the file is opened for appending, so not even an empty file is
    // created.
    EXPECT_FALSE(m_store.exists("formfamil.erm"));
}

// Each row breaks a different rule of UTF-8, so a decoder that looks just at lead bytes or lengths
// will miss some. The byte FF is a valid letter in Windows-1251 but must be refused, because
// values come in as UTF-8. The stray continuation is split into two literals, since a hex escape
// would otherwise swallow "abc".
INSTANTIATE_TEST_SUITE_P(Sequences, BadSequenceTest,
                         ::testing::Values(std::string("Иван\xD0"),              // cut short at the end
                                           std::string("a\xE2\x82"),             // three bytes cut to two
                                           std::string("\xD0Z"),                 // lead byte before ASCII
                                           std::string("\xC0\x80"),              // overlong NUL
                                           std::string("\xE0\x80\xAF"),          // overlong slash
                                           std::string("\xF0\x82\x82\xAC"),      // overlong euro sign
                                           std::string("\xED\xA0\x80"),          // surrogate half
                                           std::string("\xF4\x90\x80\x80"),      // past U+10FFFF
                                           std::string("\xF8\x88\x80\x80\x80"),  // five-byte form
                                           std::string("\x80"
                                                       "abc"),  // stray continuation
                                           std::string("\xFF")));

TEST_F(RecordStoreTest, KeepFirstValuesReadsAReadOnlyFileAndRefusesToCutIt) {
    // For a user whom permissions do not bind, the write below would succeed and the test would
    // fail for no fault of the store.
    if (test::ignoresFilePermissions())
        GTEST_SKIP() << "this user may write any file (root, or wine run by root)";
    write("formlogin.erm", "a\r\nb\r\n");
    std::filesystem::permissions(m_temp.directory() / "formlogin.erm", std::filesystem::perms::owner_read);
    // Two lines are there and two are kept, so nothing has to be written and the missing write
    // permission must not matter. Keeping one needs a real cut, which fails and leaves both lines.
    EXPECT_EQ(m_store.keepFirstValues("formlogin.erm", 2), 2u);
    EXPECT_THROW(m_store.keepFirstValues("formlogin.erm", 1), StoreError);
    EXPECT_EQ(bytes("formlogin.erm"), "a\r\nb\r\n");
}

}  // namespace
}  // namespace trigtest
