/*
 * Checks a store's class list from three sides: reading the classes file, changing it by
 * assigning, renaming, removing and importing, and parsing a list saved by a spreadsheet. The file
 * holds a login and its class on alternating lines in Windows-1251, while the calls take and
 * return UTF-8, so expected bytes and expected names differ in form. Store tests share the
 * fixture's m_store and run several changes in a row, each building on the last. Refusals are
 * proved by comparing the file's bytes before and after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/classList.h"
#include "support/StoreFixture.h"

namespace trigtest::test {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// "7А" in Windows-1251.
const std::string sevenA = "7\xC0";

// leftOut counts lines, not pairs: a login whose class name is unusable adds 2, a last login with
// no class line adds 1, and a login given twice adds 4, two lines for each mention.
struct FileCase {
    const char* name;
    std::string bytes;  // the classes file; empty: no file
    std::vector<std::pair<std::string, std::string>> classes;
    std::size_t leftOut;
};

class ClassFileTest : public StoreFixture, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ClassFileTest, ReadsThePairsAndCountsWhatFitsNone) {
    if (!GetParam().bytes.empty()) writeBytes(classesFile, GetParam().bytes);
    const ClassList list = readClasses(m_store);
    // Copied into a vector, the pairs are compared in order too, so a case must list its expected
    // rows by login.
    EXPECT_EQ(Rows(list.classOf.begin(), list.classOf.end()), GetParam().classes);
    EXPECT_EQ(list.leftOut, GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClassFileTest,
    ::testing::Values(FileCase{"missing", "", {}, 0},
                      FileCase{"pairs", "ann\r\n" + sevenA + "\r\nbob\r\n10\xC2\r\n", {{"ann", "7А"}, {"bob", "10В"}}, 0},
                      // A write cut short leaves a login without its class.
                      FileCase{"cutShort", "ann\r\n" + sevenA + "\r\nbob\r\n", {{"ann", "7А"}}, 1},
                      FileCase{"nameTooLong", "ann\r\n" + std::string(17, 'x') + "\r\nbob\r\n5\r\n", {{"bob", "5"}}, 2},
                      FileCase{"blankName", "ann\r\n \r\nbob\r\n5\r\n", {{"bob", "5"}}, 2},
                      // Which of two lines was meant cannot be known: neither is taken.
                      FileCase{"loginTwice", "ann\r\n5\r\nbob\r\n6\r\nann\r\n7\r\n", {{"bob", "6"}}, 4}),
    caseName);

class ClassListTest : public StoreFixture {
protected:
    // The accounts user1 to user3 must exist first, because assigning a class to an unknown login
    // is refused.
    void SetUp() override { writeLegacyAccounts(3); }
};

TEST_F(ClassListTest, AssignsRenamesAndRemovesInTheStoresOwnForm) {
    // The blanks around the name are trimmed, as the bytes compared below show.
    ASSERT_TRUE(assignClass(m_store, {"user1", "user2"}, " 7А ").changed);
    ASSERT_TRUE(assignClass(m_store, {"user3"}, "10В").changed);
    // Windows-1251 and CR LF like the other files; written whole, in login order.
    EXPECT_EQ(bytesOf(classesFile), "user1\r\n" + sevenA + "\r\nuser2\r\n" + sevenA + "\r\nuser3\r\n10\xC2\r\n");
    // A second assignment replaces the first. user1 is now alone in 7А, so the rename below
    // touches one login while user2 and user3 stay in 10В.
    ASSERT_TRUE(assignClass(m_store, {"user2"}, "10В").changed);
    EXPECT_EQ(readClasses(m_store).of("user2"), "10В");

    ASSERT_TRUE(renameClass(m_store, "7А", "7Б").changed);
    EXPECT_EQ(readClasses(m_store).names(), (std::vector<std::string>{"10В", "7Б"}));
    // Renaming onto a class in use merges the two.
    ASSERT_TRUE(renameClass(m_store, "7Б", "10В").changed);
    EXPECT_EQ(readClasses(m_store).names(), (std::vector<std::string>{"10В"}));

    // An empty name takes the login out of its class, and a login without a class reads back as an
    // empty string.
    ASSERT_TRUE(assignClass(m_store, {"user1"}, "").changed);
    EXPECT_EQ(readClasses(m_store).of("user1"), "");
    ASSERT_TRUE(removeClass(m_store, "10В").changed);
    EXPECT_TRUE(readClasses(m_store).classOf.empty());
    // Once the last login loses its class the file is gone, not left empty.
    EXPECT_FALSE(hasFile(classesFile));
}

TEST_F(ClassListTest, RefusesWithoutChangingAnything) {
    ASSERT_TRUE(assignClass(m_store, {"user1"}, "5").changed);
    const std::string before = bytesOf(classesFile);
    // One unknown login refuses the whole call, so user2 gets no class either. ghost is passed
    // twice but reported once.
    const ClassChange unknown = assignClass(m_store, {"user2", "ghost", "ghost"}, "6");
    EXPECT_FALSE(unknown.changed);
    EXPECT_EQ(unknown.unknownLogins, (std::vector<std::string>{"ghost"}));
    EXPECT_NE(unknown.error.find("«ghost»"), std::string::npos) << unknown.error;
    EXPECT_FALSE(assignClass(m_store, {"user2"}, std::string(17, 'x')).changed);
    EXPECT_FALSE(assignClass(m_store, {"user2"}, "7\xCE\xB1").changed);  // α is not in the code page
    EXPECT_FALSE(renameClass(m_store, "9", "10").changed);
    // An empty new name is refused here, although assignClass takes one as removal.
    EXPECT_FALSE(renameClass(m_store, "5", "").changed);
    EXPECT_FALSE(removeClass(m_store, "9").changed);
    EXPECT_EQ(bytesOf(classesFile), before);
}

TEST_F(ClassListTest, AnImportIsAllOrNothing) {
    ASSERT_TRUE(assignClass(m_store, {"user3"}, "11").changed);
    const std::string before = bytesOf(classesFile);
    const ClassChange unknown = importClasses(m_store, {{"user1", "7А"}, {"nobody", "7А"}, {"user2", "7Б"}});
    EXPECT_FALSE(unknown.changed);
    EXPECT_EQ(unknown.unknownLogins, (std::vector<std::string>{"nobody"}));
    // One login with two different classes is a conflict that refuses the import; the same row
    // repeated is accepted further down.
    EXPECT_FALSE(importClasses(m_store, {{"user1", "7А"}, {"user1", "7Б"}}).changed);
    // An import cannot take a login out of its class: an empty class name refuses it.
    EXPECT_FALSE(importClasses(m_store, {{"user1", "7А"}, {"user2", ""}}).changed);
    EXPECT_EQ(bytesOf(classesFile), before);

    const ClassChange done = importClasses(m_store, {{"user1", "7А"}, {"user2", "7Б"}, {"user1", "7А"}});
    ASSERT_TRUE(done.changed) << done.error;
    const ClassList list = readClasses(m_store);
    // user3 is not among the imported rows and keeps its 11: an import adds to the list and does
    // not replace it.
    EXPECT_EQ(Rows(list.classOf.begin(), list.classOf.end()),
              (Rows{{"user1", "7А"}, {"user2", "7Б"}, {"user3", "11"}}));
}

struct ListCase {
    const char* name;
    std::string bytes;
    Rows rows;
    bool refused;
};

class ClassListFileTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ClassListFileTest, ReadsWhatASpreadsheetSaves) {
    const ClassListFile file = parseClassListFile(GetParam().bytes);
    EXPECT_EQ(file.rows, GetParam().rows);
    // A refusal shows as a non-empty error, and the refused cases also expect no rows, so nothing
    // of a bad list is passed on.
    EXPECT_EQ(!file.error.empty(), GetParam().refused) << file.error;
}

// A heading gives no row, and a list with nothing else is refused. Quotes keep a separator inside
// a field, so "b;ob" is one login. An empty third field is tolerated, a filled one is not. After a
// UTF-8 mark the bytes must be UTF-8: there is no falling back to Windows-1251.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClassListFileTest,
    ::testing::Values(
        ListCase{"utf8WithMarkAndHeading", "\xEF\xBB\xBFЛогин;Класс\r\nann;7А\r\nbob;7Б\r\n",
                 {{"ann", "7А"}, {"bob", "7Б"}}, false},
        ListCase{"cp1251", "\xCB\xEE\xE3\xE8\xED;\xCA\xEB\xE0\xF1\xF1\r\nann;" + sevenA + "\r\n", {{"ann", "7А"}}, false},
        ListCase{"lfQuotesBlanksAndEmptyLines", "ann ; \"7 А\"\n\n\"b;ob\";10\n;;\n", {{"ann", "7 А"}, {"b;ob", "10"}}, false},
        ListCase{"trailingEmptyField", "ann;7А;\r\n", {{"ann", "7А"}}, false},
        ListCase{"threeFields", "ann;7А;лишнее\r\n", {}, true},
        ListCase{"noLogin", ";7А\r\n", {}, true},
        ListCase{"onlyHeading", "Логин;Класс\r\n", {}, true},
        ListCase{"markedButNotUtf8", "\xEF\xBB\xBF\xCB\xEE\xE3\r\n", {}, true}),
    caseName);

}  // namespace
}  // namespace trigtest::test
