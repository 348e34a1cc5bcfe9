#include "service/HttpsFront.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

#include "protocol/protocol.h"

namespace trigtest::service {
namespace {

namespace p = trigtest::protocol;

// Any request but a move of a folder or a class list is small: a registration's four fields at most.
constexpr std::size_t smallRequestBytes = 64 * 1024;

// A request's path as the log shows it: printable ASCII only, so a client cannot write into
// the log anything but its own line.
std::string loggedPath(const std::string& path) {
    std::string shown;
    for (const char c : path.substr(0, 64)) shown.push_back(c > 0x20 && c < 0x7f ? c : '?');
    return shown;
}

// The address of a connection's peer, as the per-address bounds count it.
std::string peerAddress(int socket) {
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr, text, sizeof(text));
    } else if (peer.ss_family == AF_INET6) {
        const auto* six = reinterpret_cast<sockaddr_in6*>(&peer);
        // An IPv4 client on an IPv6 socket is the same client.
        if (IN6_IS_ADDR_V4MAPPED(&six->sin6_addr)) {
            inet_ntop(AF_INET, &six->sin6_addr.s6_addr[12], text, sizeof(text));
        } else {
            inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof(text));
        }
    }
    return text;
}

// The address a client's bounds are counted under: an IPv4 address, or the /64 network of an
// IPv6 one, which one machine may fill with addresses of its own.
std::string addressKey(const std::string& address) {
    if (address.find(':') == std::string::npos) return address;
    in6_addr six{};
    if (inet_pton(AF_INET6, address.c_str(), &six) != 1) return address;
    std::fill(std::begin(six.s6_addr) + 8, std::end(six.s6_addr), 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &six, text, sizeof(text));
    return std::string(text) + "/64";
}

// The guard and address of a TLS connection counted against its address, released with it.
struct Counted {
    Guard* guard;
    std::string address;
};

int countedIndex() {
    static const int index = SSL_get_ex_new_index(
        0, nullptr, nullptr, nullptr, [](void*, void* data, CRYPTO_EX_DATA*, int, long, void*) {
            auto* counted = static_cast<Counted*>(data);
            if (!counted) return;
            counted->guard->closeConnection(counted->address);
            delete counted;
        });
    return index;
}

// Counts each connection at its first TLS message; one over its address's bound is refused
// before anything else is done for it.
int countConnection(SSL* ssl, int* alert, void* guardPointer) {
    if (SSL_get_ex_data(ssl, countedIndex())) return SSL_CLIENT_HELLO_SUCCESS;
    auto* guard = static_cast<Guard*>(guardPointer);
    const std::string address = addressKey(peerAddress(SSL_get_fd(ssl)));
    if (!guard->openConnection(address)) {
        *alert = SSL_AD_HANDSHAKE_FAILURE;
        return SSL_CLIENT_HELLO_ERROR;
    }
    SSL_set_ex_data(ssl, countedIndex(), new Counted{guard, address});
    return SSL_CLIENT_HELLO_SUCCESS;
}

std::string bearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (!header.starts_with(prefix)) return {};
    return header.substr(prefix.size());
}

void send(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    if (reply.retryAfter > 0) response.set_header("Retry-After", std::to_string(reply.retryAfter));
    response.set_header("Cache-Control", "no-store");
    response.set_content(reply.body, "application/json; charset=utf-8");
}

Reply refused(int status, const char* code, const std::string& text) {
    return {status, p::encode(p::Refusal{text, code}), 0};
}

}  // namespace

HttpsFront::HttpsFront(const ServiceConfig& config, SchoolService& service) : m_config(config), m_service(service) {
    m_server = std::make_unique<httplib::SSLServer>(config.certificate.c_str(), config.key.c_str());
    if (!m_server->is_valid()) {
        throw ConfigError("Не удалось прочитать сертификат «" + config.certificate + "» или ключ «" + config.key +
                          "» сервера: проверьте файлы и права на них.");
    }
    SSL_CTX* context = m_server->ssl_context();
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_client_hello_cb(context, countConnection, &m_service.guard());

    const int workers = config.workers;
    m_server->new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
    m_server->set_read_timeout(config.requestSeconds, 0);
    m_server->set_write_timeout(config.requestSeconds, 0);
    m_server->set_keep_alive_timeout(config.idleSeconds);
    m_server->set_keep_alive_max_count(100);
    m_server->set_payload_max_length(p::maxRequestBytes);
    // A connection that sends nothing is not handed to a worker at all (Linux keeps it in the
    // kernel until its first bytes, dropping it after the request time).
    const int deferSeconds = config.requestSeconds;
    m_server->set_socket_options([deferSeconds](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        setsockopt(socket, IPPROTO_TCP, TCP_DEFER_ACCEPT, &deferSeconds, sizeof(deferSeconds));
        // Accepted connections inherit it: an answer's headers and body go out without waiting
        // for the client's delayed acknowledgement.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    });
    m_server->set_tcp_nodelay(true);

    m_server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (request.path == p::healthPath) return httplib::Server::HandlerResponse::Unhandled;
        const std::string version = request.get_header_value(p::versionHeader);
        if (version != std::to_string(p::version)) {
            send(response, refused(400, p::wrongVersion,
                                   "Программа на этом компьютере говорит с сервером школы на другой версии протокола (" +
                                       (version.empty() ? std::string("не указана") : version.substr(0, 16)) +
                                       ", сервер знает " + std::to_string(p::version) +
                                       "): обновите программу или сервер."));
            return httplib::Server::HandlerResponse::Handled;
        }
        // The body is not read yet: anything over its call's bound is refused unread.
        const bool classList = request.path == p::classAssignPath || request.path == p::classImportPath;
        const std::size_t bound = request.path == p::importPath ? p::maxRequestBytes
                                  : classList                   ? p::maxClassRequestBytes
                                                                : smallRequestBytes;
        const bool chunked = request.has_header("Transfer-Encoding");
        std::size_t length = 0;
        try {
            const std::string declared = request.get_header_value("Content-Length");
            if (!declared.empty()) length = std::stoull(declared);
        } catch (const std::exception&) {
            length = bound + 1;
        }
        if ((chunked && request.path != p::importPath) || length > bound) {
            send(response, refused(413, p::tooLarge, "Запрос к серверу школы слишком велик."));
            return httplib::Server::HandlerResponse::Handled;
        }
        // Only the teacher sends a large body: anyone else is turned away before it is read.
        if ((request.path == p::importPath || classList) &&
            !m_service.isTeacherSession(bearerToken(request))) {
            send(response, refused(401, p::noSession, "Сервер школы не узнал вход учителя: войдите ещё раз с паролем учителя."));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const auto caller = [](const httplib::Request& request) { return Caller{addressKey(request.remote_addr), bearerToken(request)}; };
    m_server->Get(p::healthPath, [this](const httplib::Request&, httplib::Response& response) {
        send(response, m_service.health());
    });
    const auto route = [&](const char* path, auto call) {
        m_server->Post(path, [this, call, caller](const httplib::Request& request, httplib::Response& response) {
            send(response, call(m_service, caller(request), request.body));
        });
    };
    route(p::registerPath, [](SchoolService& s, const Caller& c, const std::string& b) { return s.registerStudent(c, b); });
    route(p::logInPath, [](SchoolService& s, const Caller& c, const std::string& b) { return s.logIn(c, b); });
    route(p::startPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.startAttempt(c); });
    route(p::finishPath, [](SchoolService& s, const Caller& c, const std::string& b) { return s.finishAttempt(c, b); });
    route(p::gradesPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.grades(c); });
    route(p::logOutPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.logOut(c); });
    route(p::teacherLogInPath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.teacherLogIn(c, b); });
    route(p::teacherLogOutPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.teacherLogOut(c); });
    route(p::resultsPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.results(c); });
    route(p::studentPasswordPath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.setStudentPassword(c, b); });
    route(p::sessionsPath, [](SchoolService& s, const Caller& c, const std::string&) { return s.sessions(c); });
    route(p::importPath, [](SchoolService& s, const Caller& c, const std::string& b) { return s.importStore(c, b); });
    route(p::classAssignPath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.assignClass(c, b); });
    route(p::classRenamePath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.renameClass(c, b); });
    route(p::classRemovePath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.removeClass(c, b); });
    route(p::classImportPath,
          [](SchoolService& s, const Caller& c, const std::string& b) { return s.importClasses(c, b); });

    m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const int status = response.status;
        const Reply reply = status == 404 ? refused(404, p::notFound, "Сервер школы не знает такого запроса.")
                            : status == 413 ? refused(413, p::tooLarge, "Запрос к серверу школы слишком велик.")
                                            : refused(status, p::badRequest, "Сервер школы не понял запрос.");
        send(response, reply);
        response.status = status;
    });
    // The log names who asked what and the answer, never a body: bodies hold passwords.
    m_server->set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::fprintf(stderr, "%s %s %s %d\n", request.remote_addr.c_str(), request.method.c_str(),
                     loggedPath(request.path).c_str(), response.status);
    });
}

HttpsFront::~HttpsFront() = default;

bool HttpsFront::bind() {
    if (m_config.port == 0) {
        m_port = m_server->bind_to_any_port(m_config.address);
        return m_port > 0;
    }
    if (!m_server->bind_to_port(m_config.address, m_config.port)) return false;
    m_port = m_config.port;
    return true;
}

bool HttpsFront::serve() { return m_server->listen_after_bind(); }

void HttpsFront::stop() { m_server->stop(); }

}  // namespace trigtest::service
