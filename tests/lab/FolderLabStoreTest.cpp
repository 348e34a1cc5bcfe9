#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "accounts/registerAccount.h"
#include "lab/FolderLabStore.h"
#include "support/TempStore.h"
#include "support/storeAccounts.h"

namespace trigtest {
namespace {

// A call that hashes before it writes, as a window makes it; whether it was let through.
struct HashingCall {
    const char* name;
    std::function<bool(FolderLabStore&, const StillWanted&)> call;
};

class UnwantedCallTest : public ::testing::TestWithParam<HashingCall> {
protected:
    void SetUp() override {
        test::storeAccounts(m_temp.store(), {{"ann", "secret"}, {"bob", "bobpass", false}});
    }

    test::TempStore m_temp;
    FolderLabStore m_lab{m_temp.store(), [] { return 0.0f; }, HashCost::minimal()};
};

// The window went while the password was being hashed: nothing is written, not even the
// stronger entry a login in the clear would get. Asked again by a window that waits, the
// same call writes as it always has.
TEST_P(UnwantedCallTest, WritesNothingOnceNobodyWaits) {
    const auto before = m_temp.snapshot();
    int asked = 0;
    EXPECT_FALSE(GetParam().call(m_lab, [&asked] {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_temp.snapshot(), before);

    EXPECT_TRUE(GetParam().call(m_lab, [] { return true; }));
    EXPECT_NE(m_temp.snapshot(), before);
}

bool loggedIn(FolderLabStore& lab, const std::string& login, const std::string& password,
              const StillWanted& stillWanted) {
    const LoginOutcome outcome = lab.logIn(login, password, stillWanted);
    return outcome.openMenu && outcome.accountFound && outcome.student == login;
}

INSTANTIATE_TEST_SUITE_P(
    HashingCalls, UnwantedCallTest,
    ::testing::Values(
        HashingCall{"loginWithHashedEntry",
                    [](FolderLabStore& lab, const StillWanted& w) { return loggedIn(lab, "ann", "secret", w); }},
        HashingCall{"loginWithEntryInTheClear",
                    [](FolderLabStore& lab, const StillWanted& w) { return loggedIn(lab, "bob", "bobpass", w); }},
        HashingCall{"registration",
                    [](FolderLabStore& lab, const StillWanted& w) {
                        const RegistrationForm form{"Иванов", "Иван", "ivan", "pw"};
                        const RegistrationOutcome outcome = lab.registerStudent(form, checkRegistrationForm(form), w);
                        return outcome.endProgram;  // after the notice that it is done
                    }}),
    [](const ::testing::TestParamInfo<HashingCall>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace trigtest
