#pragma once

#include <memory>
#include <string>

#include "service/SchoolService.h"
#include "service/serviceConfig.h"

namespace httplib {
class SSLServer;
}

namespace trigtest::service {

// The service's HTTPS side: TLS 1.2 or later with the configured certificate, the protocol's
// routes, and the bounds every client meets before any rule runs (connections per address,
// request size and time, idle connections).
class HttpsFront {
public:
    // Throws ConfigError when the certificate or key cannot be used.
    HttpsFront(const ServiceConfig& config, SchoolService& service);
    ~HttpsFront();

    // Binds the configured address and port (0: any free port); false when it cannot.
    bool bind();
    int port() const { return m_port; }
    // Serves until stop(); false when serving could not go on.
    bool serve();
    void stop();

private:
    ServiceConfig m_config;
    SchoolService& m_service;
    std::unique_ptr<httplib::SSLServer> m_server;
    int m_port = 0;
};

}  // namespace trigtest::service
