#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "protocol/protocol.h"
#include "remote/ServiceError.h"
#include "remote/serviceAddress.h"

namespace trigtest {

// How long one call may take. A call that sees no byte for `waitSeconds` at any step
// (connecting, the TLS handshake, the answer) is given up; so is one that has not ended after
// `totalSeconds`, however slowly its bytes come. 0 means the client's own timeout.
struct CallLimits {
    int waitSeconds = 0;
    int totalSeconds = 0;
};

// The HTTPS connection to one school service. The service's certificate is checked against
// the CA file named (or the system's root certificates), for the host name of the address,
// over TLS 1.2 or newer; nothing is sent before that check has passed. Every call ends within
// its limits with the answer's body or a ServiceError in Russian; an answer larger than
// maxAnswerBytes is refused as it arrives. Calls are made one at a time (a lock keeps them so);
// a connection the service kept open is used again by the next call.
class ServiceClient {
public:
    static constexpr int defaultTimeoutSeconds = 10;

    // `caFile`: the root certificate the service's is signed with (PEM); nullopt for the
    // system's. Nothing is connected yet.
    ServiceClient(ServiceAddress address, std::optional<std::string> caFile,
                  int timeoutSeconds = defaultTimeoutSeconds,
                  std::size_t maxAnswerBytes = protocol::maxAnswerBytes);
    ~ServiceClient();
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    const ServiceAddress& address() const;
    const std::optional<std::string>& caFile() const;
    int timeoutSeconds() const;
    void setTimeoutSeconds(int seconds);

    // A POST of the JSON body, with the session when `token` is not empty: the answer's body.
    std::string post(const char* path, const std::string& body, const std::string& token = {},
                     const CallLimits& limits = {});
    std::string get(const char* path, const CallLimits& limits = {});

    // The same, with the answer decoded; `what` names the call in the message for an answer
    // that is not this message ("вход в программу").
    template <typename Answer>
    Answer call(const char* path, const std::string& body, const std::string& token, const char* what,
                const CallLimits& limits = {}) {
        return decoded<Answer>(post(path, body, token, limits), what);
    }

    template <typename Answer>
    Answer decoded(const std::string& body, const char* what) const {
        std::optional<Answer> answer = protocol::decode<Answer>(body);
        if (!answer) throw malformed(what);
        return std::move(*answer);
    }

    // The error for an answer that is no answer of this call.
    ServiceError malformed(const char* what) const;

    protocol::Health health(const CallLimits& limits = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace trigtest
