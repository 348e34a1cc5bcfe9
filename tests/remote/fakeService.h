#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "testCertificates.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace trigtest::test {

// What reached a fake service: the path, the headers the client sent, and the body.
struct ArrivedRequest {
    std::string method, path, body, authorization, version;
};

// A service of the test's own on 127.0.0.1, over TLS with the certificate given (or plain
// HTTP without one), answering every request with `answer` and recording it first.
class FakeService {
public:
    using Answer = std::function<void(const httplib::Request&, httplib::Response&, FakeService&)>;

    FakeService(const CertificateFiles* certificate, Answer answer);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port() const { return m_port; }
    // https://127.0.0.1:PORT
    std::string url() const;
    std::vector<ArrivedRequest> arrived() const;

    // For answers that hold the client: waits until the service goes, at most `seconds`.
    void holdUpTo(int seconds);
    bool going() const { return m_going; }

private:
    std::unique_ptr<httplib::Server> m_server;
    Answer m_answer;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_gone;
    std::atomic<bool> m_going{false};
    std::vector<ArrivedRequest> m_arrived;
    struct Thread;
    std::unique_ptr<Thread> m_thread;
};

// The JSON answer with status 200.
void answerJson(httplib::Response& response, const std::string& json, int status = 200);

}  // namespace trigtest::test
