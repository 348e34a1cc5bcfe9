// Windows only: the access list of the shared default store. The program makes the folder when
// the installer has not, and the installer grants the PC's users their rights with icacls; both
// must give the same users the same rights, or a student's first write fails on one of the two
// ways the folder came to be.
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "common/utf8Path.h"
#include "store/storeDirectory.h"

namespace trigtest {
namespace {

namespace fs = std::filesystem;

// One `icacls FOLDER /grant *SID:(OI)(CI)RIGHTS` of the installer, as an access list entry.
struct Grant {
    std::string sid;
    DWORD inheritance = 0;
    DWORD rights = 0;
};

fs::path installerScript() {
    std::string path = TRIGTEST_INSTALLER_SCRIPT;
    // The build's own path is a Linux one when cross-compiled; wine shows the host's root as Z:.
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    return pathFromUtf8(path);
}

std::optional<Grant> installerGrant() {
    std::ifstream script(installerScript());
    const std::regex grantLine(R"(icacls .*/grant \*(S-[0-9-]+):((?:\([A-Z]+\))*)([A-Z]+))");
    const std::map<std::string, DWORD> inheritance = {{"(OI)", OBJECT_INHERIT_ACE},
                                                      {"(CI)", CONTAINER_INHERIT_ACE},
                                                      {"(IO)", INHERIT_ONLY_ACE},
                                                      {"(NP)", NO_PROPAGATE_INHERIT_ACE}};
    // icacls' simple rights as access masks.
    const std::map<std::string, DWORD> rights = {
        {"F", FILE_ALL_ACCESS},
        {"M", FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE},
        {"RX", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
        {"R", FILE_GENERIC_READ},
        {"W", FILE_GENERIC_WRITE}};
    std::string line;
    std::smatch match;
    while (std::getline(script, line)) {
        if (!std::regex_search(line, match, grantLine)) continue;
        Grant grant{match[1].str()};
        const std::string flags = match[2].str();
        for (std::size_t at = 0; at < flags.size(); at += 4) grant.inheritance |= inheritance.at(flags.substr(at, 4));
        grant.rights = rights.at(match[3].str());
        return grant;
    }
    return std::nullopt;
}

// An access list in SDDL, for the messages.
std::string sddlOf(PSECURITY_DESCRIPTOR descriptor) {
    wchar_t* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return "?";
    const std::string result = utf8Of(fs::path(text));
    LocalFree(text);
    return result;
}

// A security descriptor and its access list, read from a folder or made from SDDL.
class Descriptor {
public:
    static Descriptor ofFolder(const fs::path& folder) {
        Descriptor d;
        if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &d.m_dacl, nullptr, &d.m_descriptor) != ERROR_SUCCESS)
            d.m_dacl = nullptr;
        return d;
    }
    static Descriptor ofSddl(const wchar_t* sddl) {
        Descriptor d;
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &d.m_descriptor, nullptr))
            GetSecurityDescriptorDacl(d.m_descriptor, &present, &d.m_dacl, &defaulted);
        return d;
    }
    Descriptor(Descriptor&& other) noexcept
        : m_dacl(std::exchange(other.m_dacl, nullptr)), m_descriptor(std::exchange(other.m_descriptor, nullptr)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor() { LocalFree(m_descriptor); }

    PACL dacl() const { return m_dacl; }
    std::string sddl() const { return m_descriptor ? sddlOf(m_descriptor) : "(none)"; }

    // Whether an entry allows `sid` exactly these rights with exactly this inheritance.
    bool allows(PSID sid, DWORD rights, DWORD inheritance) const {
        for (const ACCESS_ALLOWED_ACE* entry : allowed())
            if (EqualSid(sidOf(entry), sid) && inheritanceOf(entry) == inheritance && entry->Mask == rights)
                return true;
        return false;
    }
    // Every right that entries give `sid`.
    DWORD rightsOf(PSID sid) const {
        DWORD rights = 0;
        for (const ACCESS_ALLOWED_ACE* entry : allowed())
            if (EqualSid(sidOf(entry), sid)) rights |= entry->Mask;
        return rights;
    }

private:
    Descriptor() = default;
    static PSID sidOf(const ACCESS_ALLOWED_ACE* entry) { return const_cast<DWORD*>(&entry->SidStart); }
    static DWORD inheritanceOf(const ACCESS_ALLOWED_ACE* entry) {
        return entry->Header.AceFlags &
               (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE | NO_PROPAGATE_INHERIT_ACE);
    }
    std::vector<const ACCESS_ALLOWED_ACE*> allowed() const {
        std::vector<const ACCESS_ALLOWED_ACE*> entries;
        for (DWORD k = 0; m_dacl && k < m_dacl->AceCount; ++k) {
            void* entry = nullptr;
            if (GetAce(m_dacl, k, &entry) && static_cast<ACE_HEADER*>(entry)->AceType == ACCESS_ALLOWED_ACE_TYPE)
                entries.push_back(static_cast<const ACCESS_ALLOWED_ACE*>(entry));
        }
        return entries;
    }

    PACL m_dacl = nullptr;
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

class Sid {
public:
    explicit Sid(const std::string& text) { ConvertStringSidToSidA(text.c_str(), &m_sid); }
    ~Sid() { LocalFree(m_sid); }
    Sid(const Sid&) = delete;
    Sid& operator=(const Sid&) = delete;
    PSID get() const { return m_sid; }

private:
    PSID m_sid = nullptr;
};

// Users, Everyone, Authenticated Users: everybody who may sit at the PC.
const char* const everyStudent[] = {"S-1-5-32-545", "S-1-1-0", "S-1-5-11"};

class SharedStoreAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<Grant> found = installerGrant();
        ASSERT_TRUE(found) << "no icacls /grant in " << utf8Of(installerScript());
        m_grant = *found;
    }
    Grant m_grant;
};

TEST_F(SharedStoreAccessTest, TheProgramGrantsWhatTheInstallerGrants) {
    const Descriptor policy = Descriptor::ofSddl(sharedStoreAccessList);
    ASSERT_NE(policy.dacl(), nullptr) << "the program's access list does not parse";
    const Sid grantee(m_grant.sid);
    ASSERT_NE(grantee.get(), nullptr) << m_grant.sid;
    EXPECT_TRUE(policy.allows(grantee.get(), m_grant.rights, m_grant.inheritance))
        << "the program makes the folder with " << policy.sddl() << ", the installer grants " << m_grant.sid
        << " the rights 0x" << std::hex << m_grant.rights << " with inheritance 0x" << m_grant.inheritance;
}

// The students may change the records, never who may reach them: neither way of making the
// folder lets them change its access list or take it over.
TEST_F(SharedStoreAccessTest, NoStudentMayChangeWhoGetsIn) {
    const Descriptor policy = Descriptor::ofSddl(sharedStoreAccessList);
    const Sid grantee(m_grant.sid);
    for (const char* text : everyStudent) {
        const Sid someone(text);
        EXPECT_EQ(policy.rightsOf(someone.get()) & (WRITE_DAC | WRITE_OWNER), 0u) << text << " in " << policy.sddl();
        if (EqualSid(grantee.get(), someone.get())) {
            EXPECT_EQ(m_grant.rights & (WRITE_DAC | WRITE_OWNER), 0u) << "the installer's grant to " << text;
        }
    }
}

// Whether this system keeps the access list a folder is made with (wine keeps only the Unix
// mode bits it maps them to, and shows a list made from those).
bool keepsAccessLists() {
    const fs::path probe = fs::temp_directory_path() / ("trigtest-acl-" + std::to_string(GetCurrentProcessId()));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;0x1301bf;;;BU)(A;OICI;FA;;;SY)",
                                                              SDDL_REVISION_1, &attributes.lpSecurityDescriptor,
                                                              nullptr))
        return false;
    const bool made = CreateDirectoryW(probe.c_str(), &attributes);
    LocalFree(attributes.lpSecurityDescriptor);
    if (!made) return false;
    const Sid users("S-1-5-32-545");
    const bool kept = Descriptor::ofFolder(probe).rightsOf(users.get()) == 0x1301bf;
    RemoveDirectoryW(probe.c_str());
    return kept;
}

TEST_F(SharedStoreAccessTest, TheDefaultFolderIsMadeWithIt) {
    if (!keepsAccessLists()) GTEST_SKIP() << "this system keeps no folder access lists (wine keeps Unix modes)";
    const fs::path folder = defaultStoreDirectory();
    if (folder == fs::path(L"C:\\WINDOWS\\")) GTEST_SKIP() << "an older installation's folder is used as it is";
    const Descriptor made = Descriptor::ofFolder(folder);
    ASSERT_NE(made.dacl(), nullptr) << utf8Of(folder) << " has no access list: anyone may do anything";
    const Sid grantee(m_grant.sid);
    EXPECT_TRUE(made.allows(grantee.get(), m_grant.rights, m_grant.inheritance)) << utf8Of(folder) << ": " << made.sddl();
    for (const char* text : everyStudent)
        EXPECT_EQ(made.rightsOf(Sid(text).get()) & (WRITE_DAC | WRITE_OWNER), 0u) << text << " in " << made.sddl();
}

}  // namespace
}  // namespace trigtest
