#pragma once

#include <atomic>
#include <thread>

// A relay on 127.0.0.1 between the Firebird client and the test server, so a
// test can break a link the way a network does: the server has done the work
// and answered, and the answer never reaches the client.
class TcpProxy
{
public:
    explicit TcpProxy(int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const { return m_port; }
    // The next answer the server sends on any link is thrown away and that
    // link is closed at both ends. Links opened afterwards work normally.
    void dropNextAnswer() { m_armed = true; }
    int dropped() const { return m_dropped; }

private:
    void run();

    int m_target;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_armed{false};
    std::atomic<int> m_dropped{0};
    std::thread m_thread;
};
