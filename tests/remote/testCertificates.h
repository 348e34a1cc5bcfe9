#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trigtest::test {

// A certificate and its key, as PEM files.
struct CertificateFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

// Roots and service certificates made for one test program, in a folder of their own: a school's
// root and another, and certificates of a service signed by the school's root (for localhost and
// 127.0.0.1), for another name, out of date, and signed by nobody.
class TestCertificates {
public:
    explicit TestCertificates(const std::filesystem::path& folder);

    const CertificateFiles& root() const { return m_root; }
    const CertificateFiles& otherRoot() const { return m_otherRoot; }
    const CertificateFiles& service() const { return m_service; }
    const CertificateFiles& otherName() const { return m_otherName; }
    const CertificateFiles& expired() const { return m_expired; }
    const CertificateFiles& selfSigned() const { return m_selfSigned; }

private:
    CertificateFiles m_root, m_otherRoot, m_service, m_otherName, m_expired, m_selfSigned;
};

}  // namespace trigtest::test
