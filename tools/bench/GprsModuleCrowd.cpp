#include "tools/bench/GprsModuleCrowd.h"

#include "comm/GprsFramer.h"
#include "comm/GprsPackage.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <queue>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Module {
    int Fd = -1;
    enum class State { Connecting, Authenticating, Ready, Closed } Phase = State::Connecting;
    TGprsFramer In;
    Clock::time_point AuthSent;
    Clock::time_point KeepAliveSent;
    bool Awaiting = false;
};

// Delays of replies beyond what the spacing rule allows.
struct Delays {
    void Add(double ms)
    {
        worst = count ? std::max(worst, ms) : ms;
        earliest = count ? std::min(earliest, ms) : ms;
        total += ms;
        ++count;
    }
    double Mean() const { return count ? total / static_cast<double>(count) : 0; }
    double worst = 0, earliest = 0, total = 0;
    long count = 0;
};

class Crowd {
public:
    explicit Crowd(const TModuleCrowdOptions& options) : m_options(options), m_modules(options.Count) {}
    ~Crowd()
    {
        for (Module& module : m_modules)
            if (module.Fd >= 0)
                close(module.Fd);
        if (m_epoll >= 0)
            close(m_epoll);
    }

    int Run()
    {
        m_epoll = epoll_create1(0);
        if (m_epoll < 0 || !ConnectAll())
            return 1;
        const Clock::time_point start = Clock::now();
        while (m_answered < m_options.Count && Clock::now() - start < m_options.ConnectTimeout)
            Poll(std::chrono::milliseconds(100));
        std::printf("AUTHENTICATED %d %.0f\n", m_authenticated, Ms(Clock::now() - start));
        std::fflush(stdout);

        // The keep-alives, spread evenly over the period.
        m_start = Clock::now();
        const Clock::time_point end = m_start + m_options.Duration;
        for (int i = 0; i < m_options.Count; ++i)
            if (m_modules[static_cast<std::size_t>(i)].Phase == Module::State::Ready)
                m_due.push({m_start + m_options.Period * i / m_options.Count, i});
        while (!m_due.empty() || Awaiting()) {
            const Clock::time_point now = Clock::now();
            if (!m_due.empty() && m_due.top().first <= now) {
                const auto [when, index] = m_due.top();
                m_due.pop();
                SendKeepAlive(index);
                if (when + m_options.Period < end)
                    m_due.push({when + m_options.Period, index});
                continue;
            }
            // A reply not in long after the last keep-alive will not come.
            if (m_due.empty() && now > end + m_options.Period)
                break;
            const Clock::time_point next = m_due.empty() ? now + std::chrono::milliseconds(100) : m_due.top().first;
            Poll(std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1));
        }
        std::printf("KEEPALIVES_DONE\n");
        std::printf("MODULES %d\n", m_options.Count);
        std::printf("CONNECTED %d\n", m_connected);
        std::printf("KEEPALIVES %ld\n", m_keepAlives);
        std::printf("REPLIES %ld\n", m_replies.count);
        std::printf("MISSING %ld\n", m_keepAlives - m_replies.count);
        std::printf("UNEXPECTED %ld\n", m_unexpected);
        std::printf("CLOSED %d\n", m_closed);
        std::printf("REPLY_BEYOND_WORST_MS %.1f\n", m_replies.worst);
        std::printf("REPLY_BEYOND_MEAN_MS %.1f\n", m_replies.Mean());
        std::printf("REPLY_BEYOND_EARLIEST_MS %.1f\n", m_replies.earliest);
        std::printf("AUTH_BEYOND_WORST_MS %.1f\n", m_auths.worst);
        std::printf("DONE\n");
        std::fflush(stdout);
        return 0;
    }

private:
    using Due = std::pair<Clock::time_point, int>;

    bool ConnectAll()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_options.Port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < m_options.Count; ++i) {
            Module& module = m_modules[static_cast<std::size_t>(i)];
            module.Fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (module.Fd < 0) {
                std::perror("socket");
                return false;
            }
            const int one = 1;
            setsockopt(module.Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (connect(module.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
                errno != EINPROGRESS) {
                std::perror("connect");
                return false;
            }
            epoll_event event {};
            event.events = EPOLLIN | EPOLLOUT;
            event.data.u32 = static_cast<std::uint32_t>(i);
            epoll_ctl(m_epoll, EPOLL_CTL_ADD, module.Fd, &event);
        }
        return true;
    }

    bool Awaiting() const
    {
        return std::any_of(m_modules.begin(), m_modules.end(), [](const Module& m) { return m.Awaiting; });
    }

    void Poll(std::chrono::milliseconds timeout)
    {
        epoll_event events[256];
        const int n = epoll_wait(m_epoll, events, 256, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)));
        const Clock::time_point now = Clock::now();
        for (int e = 0; e < n; ++e) {
            const int index = static_cast<int>(events[e].data.u32);
            Module& module = m_modules[static_cast<std::size_t>(index)];
            if (module.Phase == Module::State::Connecting && (events[e].events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
                Connected(index, now);
            if (module.Phase != Module::State::Connecting && module.Phase != Module::State::Closed &&
                (events[e].events & (EPOLLIN | EPOLLERR | EPOLLHUP)))
                Read(index, now);
        }
    }

    void Connected(int index, Clock::time_point now)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(module.Fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Close(index);
            return;
        }
        ++m_connected;
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<std::uint32_t>(index);
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, module.Fd, &event);
        char number[12];
        std::snprintf(number, sizeof number, "%04d", index);
        module.Phase = Module::State::Authenticating;
        module.AuthSent = now;
        Send(index, TGprsCommand::Auth, m_options.ImeiPrefix + number + ";1.4.0.12;CONEX=0;ALARM=1;");
    }

    void SendKeepAlive(int index)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        if (module.Phase != Module::State::Ready)
            return;
        // The previous reply never came: counted missing, not waited for.
        module.Awaiting = true;
        module.KeepAliveSent = Clock::now();
        ++m_keepAlives;
        Send(index, TGprsCommand::KeepAlive, " ");
    }

    void Send(int index, TGprsCommand command, const std::string& payload)
    {
        TGprsPackage package;
        package.Build(command, payload);
        // A few bytes on an idle connection: the socket takes them whole.
        if (send(m_modules[static_cast<std::size_t>(index)].Fd, package.Data(), package.Size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(package.Size()))
            Close(index);
    }

    void Read(int index, Clock::time_point now)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        std::uint8_t chunk[4096];
        for (;;) {
            const ssize_t got = recv(module.Fd, chunk, sizeof chunk, 0);
            if (got > 0) {
                // Answered may close the module: it is looked at no more then.
                for (std::size_t at = 0; at < static_cast<std::size_t>(got) && module.Fd >= 0;) {
                    at += module.In.Feed(chunk + at, static_cast<std::size_t>(got) - at);
                    if (!module.In.Complete())
                        continue;
                    const std::uint16_t command = static_cast<std::uint16_t>((module.In.Bytes()[0] << 8) |
                                                                             module.In.Bytes()[1]);
                    module.In.Reset();
                    Answered(index, command, now);
                }
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (got < 0 && errno == EINTR)
                continue;
            Close(index);
            return;
        }
    }

    void Answered(int index, std::uint16_t command, Clock::time_point now)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        if (module.Phase == Module::State::Authenticating) {
            ++m_answered;
            if (command == static_cast<std::uint16_t>(TGprsCommand::AuthOK)) {
                ++m_authenticated;
                module.Phase = Module::State::Ready;
                m_auths.Add(Ms(now - (module.AuthSent + m_options.FirstSpacing)));
            } else {
                ++m_unexpected;
                Close(index);
            }
        } else if (module.Awaiting && command == static_cast<std::uint16_t>(TGprsCommand::Ack_OK)) {
            module.Awaiting = false;
            m_replies.Add(Ms(now - (module.KeepAliveSent + m_options.Spacing)));
        } else {
            ++m_unexpected;
        }
    }

    void Close(int index)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        if (module.Phase == Module::State::Closed)
            return;
        if (module.Phase == Module::State::Connecting || module.Phase == Module::State::Authenticating)
            ++m_answered;
        module.Phase = Module::State::Closed;
        module.Awaiting = false;
        ++m_closed;
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, module.Fd, nullptr);
        close(module.Fd);
        module.Fd = -1;
    }

    const TModuleCrowdOptions m_options;
    std::vector<Module> m_modules;
    int m_epoll = -1;
    int m_connected = 0, m_answered = 0, m_authenticated = 0, m_closed = 0;
    long m_keepAlives = 0, m_unexpected = 0;
    Delays m_replies, m_auths;
    Clock::time_point m_start;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
};

} // namespace

int RunModuleCrowd(const TModuleCrowdOptions& options)
{
    Crowd crowd(options);
    return crowd.Run();
}

} // namespace bench
