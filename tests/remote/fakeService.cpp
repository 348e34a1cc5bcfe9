#include "fakeService.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace trigtest::test {

struct FakeService::Thread {
    std::thread thread;
};

FakeService::FakeService(const CertificateFiles* certificate, Answer answer) : m_answer(std::move(answer)) {
    if (certificate) {
        m_server = std::make_unique<httplib::SSLServer>(certificate->certificate.string().c_str(),
                                                        certificate->key.string().c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    if (!m_server->is_valid()) throw std::runtime_error("fake service: certificate not taken");
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(m_mutex);
            m_arrived.push_back({request.method, request.path, request.body,
                                 request.get_header_value("Authorization"),
                                 request.get_header_value("Trigtest-Protocol")});
        }
        m_answer(request, response, *this);
    };
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("fake service: no port");
    m_thread = std::make_unique<Thread>();
    m_thread->thread = std::thread([this] { m_server->listen_after_bind(); });
    for (int i = 0; i < 200 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

FakeService::~FakeService() {
    m_going = true;
    m_gone.notify_all();
    m_server->stop();
    m_thread->thread.join();
}

std::string FakeService::url() const { return "https://127.0.0.1:" + std::to_string(m_port); }

std::vector<ArrivedRequest> FakeService::arrived() const {
    std::lock_guard lock(m_mutex);
    return m_arrived;
}

void FakeService::holdUpTo(int seconds) {
    std::unique_lock lock(m_mutex);
    m_gone.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_going.load(); });
}

void answerJson(httplib::Response& response, const std::string& json, int status) {
    response.status = status;
    response.set_content(json, "application/json");
}

}  // namespace trigtest::test
