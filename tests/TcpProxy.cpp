#include "TcpProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Loops over partial sends; MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
bool writeAll(int fd, const char *data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (w <= 0) {
            return false;
        }
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

TcpProxy::TcpProxy(int targetPort) : m_target(targetPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system pick a free port; getsockname then reads the chosen one.
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0 || ::pipe(m_wake) != 0) {
        throw std::runtime_error("TcpProxy: cannot listen");
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    const char stop = 's';
    (void)!::write(m_wake[1], &stop, 1);
    // The thread is joined before the descriptors close, so poll never waits on a closed one.
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TcpProxy::run()
{
    std::vector<std::pair<int, int>> links; // client, server
    const auto closeLink = [&](std::size_t i) {
        ::close(links[i].first);
        ::close(links[i].second);
        links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
    };
    char buffer[65536];
    for (;;) {
        // Layout: wake pipe, listener, then link i's client at 2+2i and server at 3+2i, so link 1
        // uses fds[4] and fds[5].
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const auto &[c, s] : links) {
            fds.push_back({c, POLLIN, 0});
            fds.push_back({s, POLLIN, 0});
        }
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        if (fds[0].revents) {
            break;
        }
        // Links first, by index from the end, so closing one keeps the others' places.
        for (std::size_t i = links.size(); i-- > 0;) {
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[3 + 2 * i].revents;
            if (fromServer) {
                const ssize_t n = ::recv(links[i].second, buffer, sizeof buffer, 0);
                // exchange clears the flag, so only one chunk is dropped per arming; hang-up or
                // error also lands here, as recv returns 0 or less. The continue skips the client
                // side of a link already closed.
                if (n <= 0 || m_armed.exchange(false)) {
                    if (n > 0) {
                        ++m_dropped;
                    }
                    closeLink(i);
                    continue;
                }
                if (!writeAll(links[i].first, buffer, n)) {
                    closeLink(i);
                    continue;
                }
            }
            if (fromClient) {
                const ssize_t n = ::recv(links[i].first, buffer, sizeof buffer, 0);
                if (n <= 0 || !writeAll(links[i].second, buffer, n)) {
                    closeLink(i);
                }
            }
        }
        // Accepted only after the links are served, as the new link has no entry in this round's
        // fds.
        if (fds[1].revents) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = loopback(m_target);
            // The connect blocks; if the target refuses, the client is closed at once.
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0) {
                ::close(client);
                if (server >= 0) {
                    ::close(server);
                }
                continue;
            }
            links.emplace_back(client, server);
        }
    }
    for (std::size_t i = links.size(); i-- > 0;) {
        closeLink(i);
    }
}
