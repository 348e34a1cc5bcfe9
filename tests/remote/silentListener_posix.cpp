#include "silentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <system_error>

namespace trigtest::test {

SilentListener::SilentListener() {
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_socket < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0: the system picks a free one. The backlog completes the handshake; nobody accepts.
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 16) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        ::close(m_socket);
        throw std::system_error(error, std::generic_category(), "listen");
    }
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener() { ::close(m_socket); }

}  // namespace trigtest::test
