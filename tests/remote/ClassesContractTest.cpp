// The students' classes as the teacher changes them, told to either store the teacher's side
// reads: a store folder and the school service must end with the same classes and refuse with
// the same words.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lab/FolderResultsStore.h"
#include "protocol/protocol.h"
#include "remote/ServiceResultsStore.h"
#include "store/classList.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"
#include "support/testService.h"

namespace trigtest {
namespace {

using test::TestService;
using Classes = std::map<std::string, std::string>;
namespace p = protocol;

// A store folder of its own for every test.
struct FolderSide {
    static constexpr bool needsServer = false;
    test::TempStore folder;
    FolderResultsStore store{folder.store()};

    void addStudents(const std::vector<std::string>& logins) {
        std::vector<test::StoredAccount> accounts;
        for (const std::string& login : logins) accounts.push_back({login, "pw"});
        test::storeAccounts(folder.store(), accounts);
        folder.record({});
    }
};

// The test service, shared with every other test: its students and classes are the test's own
// by their names.
struct ServiceSide {
    static constexpr bool needsServer = true;
    ServiceResultsStore store{
        std::make_unique<ServiceClient>(*parseServiceAddress(TestService::url()).address, TestService::ca()),
        [] { return TestService::teacherPassword(); }};

    void addStudents(const std::vector<std::string>& logins) {
        for (const std::string& login : logins) {
            const auto answer = store.client().call<p::RegistrationAnswer>(
                p::registerPath, p::encode(p::Registration{"Иванова", "Анна", login, "pw"}), {},
                "регистрация");
            ASSERT_TRUE(answer.status == "registered" || answer.status == "first") << answer.status;
        }
    }
};

template <typename Side>
class ClassesContract : public ::testing::Test {
protected:
    void SetUp() override {
        if (Side::needsServer) TRIGTEST_NEEDS_SERVICE();
        m_side.emplace();
        m_side->addStudents({login("ann"), login("bob"), login("cat"), login("dan")});
    }

    ResultsStore& store() { return m_side->store; }
    // Names of the test's own on both sides, so that the refusals that quote them read alike.
    std::string login(const std::string& name) const { return m_prefix + name; }
    std::string inClass(const std::string& name) const { return name + "-" + m_tag; }

    // The classes of the test's students as the teacher's tables read them now.
    Classes classes() {
        const ResultsRead read = store().readResults();
        EXPECT_TRUE(read.snapshot) << read.error;
        if (!read.snapshot) return {};
        EXPECT_EQ(read.snapshot->classes.leftOut, 0u);
        Classes own;
        for (const auto& [login, name] : read.snapshot->classes.classOf)
            if (login.starts_with(m_prefix)) own.emplace(login, name);
        return own;
    }

    void expectChanged(const ClassChange& change, const Classes& after, const char* what) {
        EXPECT_TRUE(change.changed) << what << ": " << change.error;
        EXPECT_EQ(change.error, "") << what;
        EXPECT_TRUE(change.unknownLogins.empty()) << what;
        EXPECT_EQ(classes(), after) << what;
    }
    void expectRefused(const ClassChange& change, const std::string& error,
                       const std::vector<std::string>& unknown, const Classes& unchanged, const char* what) {
        EXPECT_FALSE(change.changed) << what;
        EXPECT_EQ(change.error, error) << what;
        EXPECT_EQ(change.unknownLogins, unknown) << what;
        EXPECT_EQ(classes(), unchanged) << what;
    }

    std::optional<Side> m_side;
    std::string m_prefix = TestService::unique("k") + "-";
    std::string m_tag = std::to_string(100000 + std::stoull(TestService::unique("")) % 900000);
};

using Sides = ::testing::Types<FolderSide, ServiceSide>;
class SideName {
public:
    template <typename Side>
    static std::string GetName(int) {
        return Side::needsServer ? "Service" : "Folder";
    }
};
TYPED_TEST_SUITE(ClassesContract, Sides, SideName);

TYPED_TEST(ClassesContract, TheSameChangesEndInTheSameClassesAndTheSameRefusals) {
    ResultsStore& store = this->store();
    const std::string ann = this->login("ann"), bob = this->login("bob"), cat = this->login("cat"),
                      dan = this->login("dan"), ghost = this->login("ghost"), zed = this->login("zed");
    const std::string a7 = this->inClass("7А"), v10 = this->inClass("10В"), a8 = this->inClass("8А"),
                      c11 = this->inClass("11"), c5 = this->inClass("5"), c6 = this->inClass("6");
    const std::string seventeen(17, 'x');
    const std::string alpha = "7\xCE\xB1";  // α is not in Windows-1251

    EXPECT_EQ(this->classes(), Classes{});
    // Assigned: blanks about the name are no part of it.
    this->expectChanged(store.assignClass({ann, bob}, " " + a7 + " "), {{ann, a7}, {bob, a7}}, "assign");
    this->expectChanged(store.assignClass({cat}, v10), {{ann, a7}, {bob, a7}, {cat, v10}}, "assign another");
    const Classes three{{ann, a7}, {bob, a7}, {cat, v10}};
    this->expectRefused(store.assignClass({bob, ghost, ghost}, c5),
                        "Нет ученика с логином «" + ghost + "». Классы не изменены.", {ghost}, three,
                        "unknown login");
    this->expectRefused(store.assignClass({dan}, seventeen), *classNameProblem(seventeen), {}, three,
                        "long name");
    this->expectRefused(store.assignClass({dan}, alpha), *classNameProblem(alpha), {}, three, "foreign name");

    // Renamed, merged onto a class in use, refused for a class that is not there or an empty name.
    this->expectChanged(store.renameClass(a7, a8), {{ann, a8}, {bob, a8}, {cat, v10}}, "rename");
    const Classes renamed{{ann, a8}, {bob, a8}, {cat, v10}};
    this->expectRefused(store.renameClass(a7, c5), "Класса «" + a7 + "» нет.", {}, renamed,
                        "rename a gone class");
    this->expectRefused(store.renameClass(v10, " "), *classNameProblem(""), {}, renamed, "rename to nothing");
    this->expectRefused(store.renameClass(v10, seventeen), *classNameProblem(seventeen), {}, renamed,
                        "rename long");
    this->expectChanged(store.renameClass(v10, a8), {{ann, a8}, {bob, a8}, {cat, a8}}, "merge");

    // Removed once; a second time there is nothing to remove.
    this->expectChanged(store.assignClass({dan}, c11), {{ann, a8}, {bob, a8}, {cat, a8}, {dan, c11}},
                        "assign");
    this->expectChanged(store.removeClass(c11), {{ann, a8}, {bob, a8}, {cat, a8}}, "remove");
    this->expectRefused(store.removeClass(c11), "Класса «" + c11 + "» нет.", {},
                        {{ann, a8}, {bob, a8}, {cat, a8}}, "remove again");
    // An empty name takes a student out of any class.
    this->expectChanged(store.assignClass({ann}, ""), {{bob, a8}, {cat, a8}}, "out of class");
    const Classes two{{bob, a8}, {cat, a8}};

    // A class list: all of it or nothing.
    this->expectRefused(store.importClasses({{ann, c5}, {ghost, c5}, {zed, c6}, {ghost, c5}}),
                        "Нет учеников с логинами «" + ghost + "», «" + zed + "». Классы не изменены.",
                        {ghost, zed}, two, "import unknown");
    this->expectRefused(
        store.importClasses({{ann, c5}, {ann, c6}}),
        "Ученик «" + ann + "» указан в двух классах: «" + c5 + "» и «" + c6 + "». Классы не изменены.", {},
        two, "import twice");
    this->expectRefused(store.importClasses({{ann, c5}, {bob, seventeen}}),
                        "Ученик «" + bob + "»: " + *classNameProblem(seventeen) + " Классы не изменены.", {},
                        two, "import long name");
    this->expectChanged(store.importClasses({{ann, c5}, {bob, " " + c6 + " "}, {dan, c5}, {ann, c5}}),
                        {{ann, c5}, {bob, c6}, {cat, a8}, {dan, c5}}, "import");
}

TYPED_TEST(ClassesContract, AStoreWithoutClassesReadsAsBefore) {
    const ResultsRead read = this->store().readResults();
    ASSERT_TRUE(read.snapshot) << read.error;
    for (const char* name : {"ann", "bob", "cat", "dan"}) {
        EXPECT_EQ(read.snapshot->classes.of(this->login(name)), "");
        EXPECT_TRUE(std::any_of(read.snapshot->accounts.begin(), read.snapshot->accounts.end(),
                                [&](const auto& account) { return account.login == this->login(name); }))
            << name;
    }
    EXPECT_EQ(read.snapshot->classes.leftOut, 0u);
    // A refused change leaves it so.
    EXPECT_FALSE(this->store().assignClass({this->login("ghost")}, this->inClass("7")).changed);
    EXPECT_FALSE(this->store().removeClass(this->inClass("7")).changed);
    EXPECT_EQ(this->classes(), Classes{});
}

TEST(ClassesContract, AFolderWithoutClassesGainsNoClassFileByBeingRead) {
    FolderSide side;
    side.addStudents({"ann"});
    const auto before = side.folder.snapshot();
    ASSERT_TRUE(side.store.readResults().snapshot);
    EXPECT_FALSE(side.store.renameClass("7А", "7Б").changed);
    EXPECT_EQ(side.folder.snapshot(), before);
    // And the last student out of a class takes the file with it.
    ASSERT_TRUE(side.store.assignClass({"ann"}, "7А").changed);
    EXPECT_TRUE(side.folder.exists(classesFile));
    ASSERT_TRUE(side.store.assignClass({"ann"}, "").changed);
    EXPECT_EQ(side.folder.snapshot(), before);
}

// The classes in the teacher's results answer, as an older and this service send them.
TEST(ClassesAnswerTest, AnAnswerWithoutClassesHasNoneAndAClassNoFolderCouldKeepIsLeftOut) {
    const std::string older = R"({"students":[{"login":"ann","surname":"И","firstName":"А"}],"results":[]})";
    const std::optional<p::ResultsAnswer> fromOlder = p::decode<p::ResultsAnswer>(older);
    ASSERT_TRUE(fromOlder);
    EXPECT_TRUE(fromOlder->classes.empty());
    EXPECT_TRUE(snapshotOf(*fromOlder).classes.classOf.empty());
    // None to send: the answer reads as an older service's.
    EXPECT_EQ(p::encode(*fromOlder).find("classes"), std::string::npos);

    p::ResultsAnswer tables = *fromOlder;
    tables.classes = {
        {"ann", "7А"}, {"bob", std::string(17, 'x')}, {"", "5"}, {"cat", " 6"}, {"dan", "7\xCE\xB1"}};
    const std::optional<p::ResultsAnswer> decoded = p::decode<p::ResultsAnswer>(p::encode(tables));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->classes, tables.classes);
    const ClassList classes = snapshotOf(*decoded).classes;
    EXPECT_EQ(classes.classOf, (std::map<std::string, std::string, std::less<>>{{"ann", "7А"}}));
    EXPECT_EQ(classes.leftOut, 8u);

    for (const char* notClasses : {R"("classes":[])", R"("classes":{"ann":5})", R"("classes":"7А")"}) {
        const std::string text = older.substr(0, older.size() - 1) + "," + notClasses + "}";
        EXPECT_FALSE(p::decode<p::ResultsAnswer>(text)) << text;
    }
}

}  // namespace
}  // namespace trigtest
