/*
 * Puts a whole service together inside the test process, on the fixture's database. Harness takes
 * the fixture's configuration, loosens its limits, lets the test change it, and then builds the
 * connection pool, the SchoolService and, if asked, an HttpsFront served by a thread of its own.
 * Tests either call service() directly or go through client() and post(), which need the HTTPS
 * side.
 */
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "accounts/PasswordHash.h"
#include "service/ConnectionPool.h"
#include "service/HttpsFront.h"
#include "service/PgConnection.h"
#include "service/SchoolService.h"
#include "service/serviceConfig.h"
#include "support/testService.h"
#include "support/testSystem.h"

namespace trigtest::service::test {

using trigtest::test::TestService;

// The fixture's service configuration, its database reachable from here.
inline ServiceConfig fixtureConfig() {
    // Set in the process environment before any connection is opened from this configuration.
    trigtest::test::setEnvironment("PGPASSFILE", TestService::file("pgpass"));
    return readServiceConfig(TestService::file("server.conf"));
}

inline PgConnection fixtureDatabase() { return PgConnection(fixtureConfig().databaseUri); }

// A service of the test's own on the fixture's database, with the bounds the test sets, and,
// when asked, its HTTPS side on a free port of this machine.
class Harness {
public:
    // The tweak runs after the test defaults and before anything is built, so it can override any
    // of them and its changes reach the pool, the service and the front. With https false, m_front
    // stays null, and port, client and post must not be called.
    explicit Harness(const std::function<void(ServiceConfig&)>& tweak = {}, bool https = true,
                     HashCost cost = HashCost::minimal())
        : m_config(fixtureConfig()) {
        // Port 0 lets the system pick a free port; port() gives the one really bound.
        m_config.port = 0;
        m_config.workers = 8;
        m_config.connectionsPerAddress = 64;
        m_config.registrationsPerHour = 100000;
        m_config.attemptsPerHour = 100000;
        m_config.addressSlowAfter = 1000;
        m_config.loginSlowAfter = 1000;
        if (tweak) tweak(m_config);
        m_pool = std::make_unique<ConnectionPool>(m_config.databaseUri, m_config.databaseConnections,
                                                  m_config.requestSeconds);
        m_service = std::make_unique<SchoolService>(m_config, *m_pool, "test", cost);
        if (!https) return;
        m_front = std::make_unique<HttpsFront>(m_config, *m_service);
        // Binding happens before the thread starts, so the port is known to the test and a failure
        // is thrown in the test's own thread.
        if (!m_front->bind()) throw std::runtime_error("no port");
        m_thread = std::thread([this] { m_front->serve(); });
        // Served once a health answer comes.
        for (int i = 0; i < 100 && !client()->Get("/v1/health"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // stop makes serve return, and only then can join finish. Destroying a thread that is still
    // joinable would end the program.
    ~Harness() {
        if (m_front) {
            m_front->stop();
            m_thread.join();
        }
    }
    // The serving thread holds a pointer to this object, so it must stay at one address; deleting
    // the copies also rules out moves.
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    SchoolService& service() { return *m_service; }
    const ServiceConfig& config() const { return m_config; }
    int port() const { return m_front->port(); }

    // The certificate is verified against the given authority and the name localhost. Passing
    // another authority lets a test see the connection refused.
    std::unique_ptr<httplib::SSLClient> client(const std::string& ca = TestService::ca()) const {
        auto c = std::make_unique<httplib::SSLClient>("localhost", m_front->port());
        c->set_ca_cert_path(ca.c_str());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(5, 0);
        c->set_read_timeout(10, 0);
        c->set_tcp_nodelay(true);
        return c;
    }
    // A POST as the program sends it; the version header unless `version` is empty.
    httplib::Result post(const std::string& path, const std::string& body, const std::string& token = {},
                         const std::string& version = "1") const {
        httplib::Headers headers;
        if (!version.empty()) headers.emplace("Trigtest-Protocol", version);
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        // Each post opens a connection of its own, so no state of the connection carries over
        // between requests.
        return client()->Post(path.c_str(), headers, body, "application/json");
    }

private:
    // Members are declared in the order they are built, because they are destroyed in reverse: the
    // front goes before the service it refers to, and the service before its pool.
    ServiceConfig m_config;
    std::unique_ptr<ConnectionPool> m_pool;
    std::unique_ptr<SchoolService> m_service;
    std::unique_ptr<HttpsFront> m_front;
    std::thread m_thread;
};

}  // namespace trigtest::service::test
