#pragma once

#include <stdexcept>
#include <string>

namespace trigtest {

// A call to the school service that gave no answer of the protocol: why, in Russian words a
// person can act on. Never holds a password or a session's token.
class ServiceError : public std::runtime_error {
public:
    enum class Kind {
        CaFile,       // the CA file named cannot be read
        UnknownHost,  // the name does not resolve
        Refused,      // nothing takes connections at that port
        NoAnswer,     // the computer does not answer at all
        Tls,          // no TLS 1.2+ connection could be made
        Certificate,  // the certificate is not the school's (by the CA in use) or names another host
        TimedOut,     // connected, but no whole answer in time
        TooLarge,     // the answer is larger than a client takes
        Malformed,    // an answer that is not the protocol's
        Refusal,      // the service said no: its own text, and its code
    };

    ServiceError(Kind kind, const std::string& message, std::string code = {}, int status = 0,
                 int retryAfterSeconds = 0)
        : std::runtime_error(message), m_kind(kind), m_code(std::move(code)), m_status(status),
          m_retryAfter(retryAfterSeconds) {}

    Kind kind() const { return m_kind; }
    // For Refusal: the protocol's code ("session", "too-many", …) and the HTTP status.
    const std::string& code() const { return m_code; }
    int status() const { return m_status; }
    int retryAfterSeconds() const { return m_retryAfter; }
    // The session given is unknown to the service or has ended: only a new login helps.
    bool sessionEnded() const;

private:
    Kind m_kind;
    std::string m_code;
    int m_status;
    int m_retryAfter;
};

}  // namespace trigtest
