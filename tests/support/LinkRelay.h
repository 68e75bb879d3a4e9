#pragma once

// The establishment's network as the tests break it: a relay on 127.0.0.1 between the desks and
// the throwaway server, which passes every byte through until told to cut the link (at once, or
// when a desk sends a statement holding given words, before or after the server has it), to refuse
// new connections, or to freeze (nothing passes, nothing is closed: a server that stopped).

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvalia::testing {

class LinkRelay {
public:
    // When a cut on a statement's words happens.
    enum class Cut {
        BeforeServer, // the statement never reaches the server
        AfterServer,  // the server has it (and acts on it); its answer never comes back
    };

    explicit LinkRelay(int serverPort)
        : m_serverPort(serverPort) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::pipe(m_wake);
        m_thread = std::thread([this] { run(); });
    }
    ~LinkRelay() {
        m_stop = true;
        wake();
        m_thread.join();
        for (const Link &link : m_links)
            closeLink(link);
        ::close(m_listener);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }
    LinkRelay(const LinkRelay &) = delete;
    LinkRelay &operator=(const LinkRelay &) = delete;

    int port() const { return m_port; }

    // Closes every connection now.
    void cutAll() {
        m_cutAll = true;
        wake();
        while (m_cutAll)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // While down, new connections are closed as they come (the server out of reach).
    void setDown(bool down) { m_down = down; }
    // Nothing passes either way while frozen; the connections stay open.
    void setFrozen(bool frozen) {
        m_frozen = frozen;
        wake();
    }
    // Cuts the connection that sends a statement holding `words`, the next `times` times.
    void cutOn(const QByteArray &words, Cut when = Cut::BeforeServer, int times = 1) {
        const std::lock_guard lock(m_mutex);
        m_cuts.append({words, when, times});
    }
    // How many connections were cut on words so far.
    int cutsMade() const { return m_cutsMade; }
    void clearCuts() {
        const std::lock_guard lock(m_mutex);
        m_cuts.clear();
    }

private:
    struct Link {
        int desk = -1;
        int server = -1;
        // After a cut that lets the server have the statement: closed at this moment, with
        // nothing passed back meanwhile.
        std::chrono::steady_clock::time_point closeAt{};
        bool closing = false;
    };
    struct PlannedCut {
        QByteArray words;
        Cut when = Cut::BeforeServer;
        int times = 1;
    };

    void wake() {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(m_wake[1], &byte, 1);
    }
    static void closeLink(const Link &link) {
        ::shutdown(link.desk, SHUT_RDWR);
        ::close(link.desk);
        ::shutdown(link.server, SHUT_RDWR);
        ::close(link.server);
    }
    int connectToServer() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // The planned cut this data from a desk sets off, if any.
    std::optional<Cut> cutFor(const char *data, ssize_t size) {
        const std::lock_guard lock(m_mutex);
        const QByteArrayView sent(data, size);
        for (qsizetype i = 0; i < m_cuts.size(); ++i) {
            PlannedCut &cut = m_cuts[i];
            if (!sent.contains(cut.words))
                continue;
            const Cut when = cut.when;
            if (--cut.times <= 0)
                m_cuts.removeAt(i);
            ++m_cutsMade;
            return when;
        }
        return std::nullopt;
    }
    static bool pass(int to, const char *buffer, ssize_t size) {
        ssize_t done = 0;
        while (done < size) {
            const ssize_t written = ::send(to, buffer + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    void run() {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            if (m_cutAll) {
                for (const Link &link : m_links)
                    closeLink(link);
                m_links.clear();
                m_cutAll = false;
            }
            const auto now = std::chrono::steady_clock::now();
            for (auto it = m_links.begin(); it != m_links.end();) {
                if (it->closing && now >= it->closeAt) {
                    closeLink(*it);
                    it = m_links.erase(it);
                } else {
                    ++it;
                }
            }
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            const bool frozen = m_frozen;
            if (!frozen) {
                for (const Link &link : m_links) {
                    watched.push_back({link.desk, POLLIN, 0});
                    watched.push_back({link.server, POLLIN, 0});
                }
            }
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            if (watched[1].revents & POLLIN) {
                char drained[64];
                [[maybe_unused]] const auto read = ::read(m_wake[0], drained, sizeof drained);
            }
            // The links polled; one accepted below is polled from the next turn on.
            const std::size_t polled = frozen ? 0 : m_links.size();
            if (watched[0].revents & POLLIN) {
                const int desk = ::accept(m_listener, nullptr, nullptr);
                if (desk >= 0) {
                    const int server = m_down ? -1 : connectToServer();
                    if (server < 0)
                        ::close(desk);
                    else
                        m_links.push_back({desk, server});
                }
            }
            if (frozen)
                continue;
            std::vector<std::size_t> gone;
            for (std::size_t i = 0; i < polled; ++i) {
                Link &link = m_links[i];
                const pollfd &fromDesk = watched[2 + 2 * i];
                const pollfd &fromServer = watched[3 + 2 * i];
                bool up = true;
                if (fromDesk.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t size = ::recv(link.desk, buffer.data(), buffer.size(), 0);
                    if (size <= 0) {
                        up = false;
                    } else if (const std::optional<Cut> cut =
                                   link.closing ? std::nullopt : cutFor(buffer.data(), size)) {
                        if (*cut == Cut::BeforeServer) {
                            up = false;
                        } else {
                            up = pass(link.server, buffer.data(), size);
                            link.closing = true;
                            link.closeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                        }
                    } else if (!link.closing) {
                        up = pass(link.server, buffer.data(), size);
                    }
                }
                if (up && (fromServer.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t size = ::recv(link.server, buffer.data(), buffer.size(), 0);
                    if (size <= 0)
                        up = false;
                    else if (!link.closing)
                        up = pass(link.desk, buffer.data(), size);
                }
                if (!up)
                    gone.push_back(i);
            }
            for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
                closeLink(m_links[*it]);
                m_links.erase(m_links.begin() + static_cast<std::ptrdiff_t>(*it));
            }
        }
    }

    int m_serverPort;
    int m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::vector<Link> m_links; // the relay's thread only
    std::mutex m_mutex;
    QList<PlannedCut> m_cuts; // guarded by m_mutex
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<bool> m_down{false};
    std::atomic<bool> m_frozen{false};
    std::atomic<int> m_cutsMade{0};
};

} // namespace orvalia::testing
