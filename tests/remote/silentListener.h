#pragma once

namespace trigtest::test {

// A TCP port on 127.0.0.1 that takes connections and never says a word: a server that hangs.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

}  // namespace trigtest::test
