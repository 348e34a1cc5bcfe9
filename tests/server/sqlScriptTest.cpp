/*
 * Checks how splitStatements cuts an SQL script at its semicolons, on a short script written here
 * and on the built-in schema.
 */
#include <gtest/gtest.h>

#include "server/sqlScript.h"

namespace trigtest {
namespace {

TEST(SqlScriptTest, SemicolonsInsideDollarQuotesDoNotEndAStatement) {
    const auto statements = splitStatements(
        "-- a comment; with a semicolon;\n"
        "CREATE TABLE t (x int);\n"
        "CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $$\n"
        "BEGIN\n"
        "    RETURN 1;\n"
        "END\n"
        "$$;\n"
        "\n"
        "-- the end\n");
    // The closing comment makes no third statement, while a comment before a statement stays with
    // it.
    ASSERT_EQ(statements.size(), 2U);
    EXPECT_EQ(statements[0], "-- a comment; with a semicolon;\nCREATE TABLE t (x int);\n");
    EXPECT_NE(statements[1].find("RETURN 1;"), std::string::npos);
    EXPECT_TRUE(statements[1].ends_with("$$;\n"));
}

TEST(SqlScriptTest, TheBuiltInSchemaSplitsIntoWholeStatements) {
    const auto statements = splitStatements(schemaScript());
    ASSERT_GT(statements.size(), 20U);
    for (const std::string& statement : statements) {
        std::size_t dollars = 0;
        // Steps over both characters of each `$$`. An odd count means that a cut fell inside a
        // function's body.
        for (auto at = statement.find("$$"); at != std::string::npos; at = statement.find("$$", at + 2)) ++dollars;
        EXPECT_EQ(dollars % 2, 0U) << statement;
    }
}

}  // namespace
}  // namespace trigtest
