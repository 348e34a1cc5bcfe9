/*
 * Answers the client's questions to the system through Winsock, the wide Win32 calls and the
 * Windows certificate store. Text crosses between UTF-8 and UTF-16 here, so callers handle UTF-8
 * only. Each function opens the system resource it needs and gives it back before it returns.
 */
#include <winsock2.h>
// after winsock2.h, which it needs
#include <ws2tcpip.h>
#include <windows.h>
// after windows.h, which it needs
#include <wincrypt.h>
// OpenSSL after wincrypt.h, whose names it takes back
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <vector>

#include "remote/remotePlatform.h"

namespace trigtest::remote {

std::vector<NumericAddress> systemAddresses(const std::string& host) {
    // Winsock counts its users: this thread's own, whatever the caller's.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return {};
    // Declared only after WSAStartup has succeeded, so that every return below is matched by
    // exactly one WSACleanup.
    struct Cleanup {
        ~Cleanup() { WSACleanup(); }
    } cleanup;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::vector<NumericAddress> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return addresses;
    for (const addrinfo* at = found; at; at = at->ai_next) {
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(at->ai_addr, static_cast<int>(at->ai_addrlen), text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        addresses.push_back({at->ai_family == AF_INET, text});
    }
    ::freeaddrinfo(found);
    return addresses;
}

void ignoreBrokenPipes() {}

std::optional<std::string> environmentText(const char* name) {
    const int nameLength = MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
    std::vector<wchar_t> wideName(static_cast<std::size_t>(nameLength));
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName.data(), nameLength);
    // Without a buffer the call returns the size with the closing zero, so "abc" gives 4; the
    // second call returns 3, the characters alone. A second result of 4 or more means the value
    // grew in between, and it is reported as unset rather than cut short.
    const DWORD length = GetEnvironmentVariableW(wideName.data(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::vector<wchar_t> wide(length);
    const DWORD written = GetEnvironmentVariableW(wideName.data(), wide.data(), length);
    if (written >= length) return std::nullopt;
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written), nullptr, 0, nullptr, nullptr);
    std::string value(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written), value.data(), size, nullptr, nullptr);
    SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
    return value;
}

bool trustSystemRoots(SSL_CTX* context) {
    HCERTSTORE system = CertOpenSystemStoreW(0, L"ROOT");
    if (!system) return false;
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    int added = 0;
    // Each step frees the certificate passed in, so the loop body must not free it, and a
    // certificate that OpenSSL cannot read is skipped without a leak.
    for (PCCERT_CONTEXT at = CertEnumCertificatesInStore(system, nullptr); at;
         at = CertEnumCertificatesInStore(system, at)) {
        const unsigned char* bytes = at->pbCertEncoded;
        X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(at->cbCertEncoded));
        if (!certificate) continue;
        if (X509_STORE_add_cert(store, certificate) == 1) ++added;
        // The store holds its own reference after a successful add; this one belongs to the loop.
        X509_free(certificate);
    }
    CertCloseStore(system, 0);
    // Certificates that were skipped or not added leave entries in the thread's OpenSSL error
    // queue, where a later TLS call could mistake them for its own failure.
    ERR_clear_error();
    return added > 0;
}

}  // namespace trigtest::remote
