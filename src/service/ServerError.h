#pragma once

#include <stdexcept>
#include <string>

namespace trigtest {

// A failure of the school server or of the way to it, with one Russian message a person can
// act on. Expected outcomes (a wrong password, a taken login) are never thrown.
// The SQLSTATE a connection failure carries when the server wanted a password it did not get,
// or did not accept the one given (invalid_password).
inline constexpr const char* passwordRefusedState = "28P01";

class ServerError : public std::runtime_error {
public:
    enum class Kind {
        Down,         // nothing listens at the address: the server is off or not started
        Unreachable,  // no answer within the connect timeout, or the name is unknown
        Tls,          // the server refused TLS, or its certificate was not the expected one
        Refused,      // the server turned the account or the call down
        Slow,         // a call took longer than the server allows
        Failed,       // anything else the server reported
    };

    ServerError(Kind kind, const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), m_kind(kind), m_sqlState(std::move(sqlState)) {}

    Kind kind() const { return m_kind; }
    // The five-character SQLSTATE of a failed call ("42501"); empty for connection failures.
    const std::string& sqlState() const { return m_sqlState; }

private:
    Kind m_kind;
    std::string m_sqlState;
};

}  // namespace trigtest
