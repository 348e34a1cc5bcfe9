#include "silentListener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <system_error>

namespace trigtest::test {

SilentListener::SilentListener() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::system_error(WSAGetLastError(), std::system_category());
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) throw std::system_error(WSAGetLastError(), std::system_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Port 0: the system picks a free one. The backlog completes the handshake; nobody accepts.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = WSAGetLastError();
        ::closesocket(listener);
        throw std::system_error(error, std::system_category(), "listen");
    }
    m_socket = static_cast<int>(listener);
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    ::closesocket(static_cast<SOCKET>(m_socket));
    WSACleanup();
}

}  // namespace trigtest::test
