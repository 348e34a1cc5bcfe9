/*
 * Checks the limits that Guard sets for each address: open connections, hourly budgets, and the
 * wait after wrong passwords. The fixture supplies small limits and a clock that reads its `now`,
 * so a test moves time on by adding to it and does not sleep.
 */
#include <gtest/gtest.h>

#include "service/Guard.h"

namespace trigtest::service {
namespace {

class GuardTest : public ::testing::Test {
protected:
    GuardTest() {
        config.databaseUri = "x";
        config.connectionsPerAddress = 2;
        config.registrationsPerHour = 3;
        config.addressSlowAfter = 2;
        config.addressMaxWaitSeconds = 60;
    }
    Guard guard() {
        // The lambda reads `now` through `this` at each call, so a change made after the Guard
        // exists still reaches it.
        return Guard(config, [this] { return now; });
    }
    ServiceConfig config;
    std::chrono::steady_clock::time_point now{std::chrono::hours(1000)};
};

TEST_F(GuardTest, ConnectionsOfOneAddressAreBoundedAndOthersAreNot) {
    Guard g = guard();
    EXPECT_TRUE(g.openConnection("10.0.0.5"));
    EXPECT_TRUE(g.openConnection("10.0.0.5"));
    EXPECT_FALSE(g.openConnection("10.0.0.5"));
    EXPECT_TRUE(g.openConnection("10.0.0.6"));
    // The refused third connection was not counted: two are held, and one close makes room for one
    // more.
    g.closeConnection("10.0.0.5");
    EXPECT_TRUE(g.openConnection("10.0.0.5"));
}

TEST_F(GuardTest, AnHoursBudgetIsSpentAndComesBackOverTheHour) {
    Guard g = guard();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.take(Guard::Budget::Registration, "a")) << i;
    EXPECT_FALSE(g.take(Guard::Budget::Registration, "a"));
    // Attempts have a budget of their own, and another address its own.
    EXPECT_TRUE(g.take(Guard::Budget::Attempt, "a"));
    EXPECT_TRUE(g.take(Guard::Budget::Registration, "b"));
    now += std::chrono::minutes(20);  // a third of the hour: one registration back
    EXPECT_TRUE(g.take(Guard::Budget::Registration, "a"));
    EXPECT_FALSE(g.take(Guard::Budget::Registration, "a"));
    now += std::chrono::hours(5);  // never more than the hour's budget
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.take(Guard::Budget::Registration, "a")) << i;
    EXPECT_FALSE(g.take(Guard::Budget::Registration, "a"));
}

TEST_F(GuardTest, WrongPasswordsSlowTheirAddressDoublingUpToTheBound) {
    Guard g = guard();
    g.passwordFailed("a");
    EXPECT_EQ(g.passwordWait("a"), 0);
    g.passwordFailed("a");
    // The second failure reaches addressSlowAfter and starts the wait. The next one doubles it to
    // 30, and ten more stop at addressMaxWaitSeconds.
    EXPECT_EQ(g.passwordWait("a"), 15);
    EXPECT_EQ(g.passwordWait("b"), 0);
    now += std::chrono::seconds(10);
    EXPECT_EQ(g.passwordWait("a"), 5);
    now += std::chrono::seconds(5);
    EXPECT_EQ(g.passwordWait("a"), 0);
    g.passwordFailed("a");
    EXPECT_EQ(g.passwordWait("a"), 30);
    for (int i = 0; i < 10; ++i) g.passwordFailed("a");
    EXPECT_EQ(g.passwordWait("a"), 60);
    g.passwordMatched("a");
    EXPECT_EQ(g.passwordWait("a"), 0);
}

TEST(GuardWaitTest, WaitsDoubleFromTheFirstAndStopAtTheBound) {
    EXPECT_EQ(Guard::waitAfter(4, 5, 5, 60), 0);
    EXPECT_EQ(Guard::waitAfter(5, 5, 5, 60), 5);
    EXPECT_EQ(Guard::waitAfter(6, 5, 5, 60), 10);
    // Three failures past the fifth double 5 three times: 5 * 2 * 2 * 2 = 40. One more would make
    // 80, which is cut to 60, and a thousand must not overflow.
    EXPECT_EQ(Guard::waitAfter(8, 5, 5, 60), 40);
    EXPECT_EQ(Guard::waitAfter(9, 5, 5, 60), 60);
    EXPECT_EQ(Guard::waitAfter(1000, 5, 5, 60), 60);
}

}  // namespace
}  // namespace trigtest::service
