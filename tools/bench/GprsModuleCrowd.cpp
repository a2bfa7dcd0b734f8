/*
 * Plays a crowd of GPRS modules against a server on the same machine and measures how late its
 * replies come. One thread drives all the links through epoll: Run connects them, waits for
 * authentication and for the server to fall quiet, then sends keep-alives from a time-ordered
 * queue until the replies are in or given up. Incoming bytes pass from Poll through Read and the
 * link's framer to Received, which answers requests and matches acknowledgements to the link's
 * queue of owed replies. RunModuleCrowdFor returns the figures; RunModuleCrowd prints them and
 * holds the links open until its reader responds.
 */
#include "tools/bench/GprsModuleCrowd.h"

#include "comm/GprsFramer.h"
#include "comm/GprsPackage.h"
#include "tools/GprsModuleAcks.h"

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
#include <deque>
#include <functional>
#include <queue>
#include <vector>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps fractions of a millisecond, and is negative for a negative duration, as when a reply comes
// before its spacing has passed.
double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// What a module sent that the server answers with Ack_OK (or Ack_ERROR):
// the server reads a link's packages in turn and answers each before the
// next, so the replies come in the order of the sends.
struct Owed {
    enum class Kind { KeepAlive, AlarmEnd } What;
    Clock::time_point Sent;
};

// One simulated link. Phase moves forward from Connecting through Authenticating to Ready, and may
// go to Closed from each of these; a closed module is not connected again.
struct Module {
    int Fd = -1;
    enum class State { Connecting, Authenticating, Ready, Closed } Phase = State::Connecting;
    // Holds a package that has arrived in part until later reads complete it.
    TGprsFramer In;
    Clock::time_point AuthSent;
    std::deque<Owed> Replies;
    // The link ended before the crowd's own end.
    bool Dropped = false;
    // An owed AlarmEnd does not count, so an unanswered alarm read cannot hold the run open.
    bool Awaiting() const
    {
        return std::any_of(Replies.begin(), Replies.end(),
                           [](const Owed& owed) { return owed.What == Owed::Kind::KeepAlive; });
    }
};

// The setup frame a module without the instrument sends: address, model 0,
// counting bytes, the 16-bit sum of the bytes before it (35 bytes in all).
std::vector<std::uint8_t> SetupFrame(std::uint8_t address)
{
    std::vector<std::uint8_t> frame {address, 0};
    for (std::uint8_t i = 0; i < 31; ++i)
        frame.push_back(i);
    unsigned sum = 0;
    for (std::uint8_t byte : frame)
        sum += byte;
    // High byte first. For address 5 the sum is 5 + 465 = 470, or 0x01D6, sent as 0x01 then 0xD6.
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

// The record that ends a module's alarm records: day 0xFF, 45 bytes.
std::vector<std::uint8_t> EndMark()
{
    std::vector<std::uint8_t> record(45, 0);
    record[0] = 0xFF;
    return record;
}

// Delays of replies beyond what the spacing rule allows.
struct Delays {
    // The first sample replaces the zeros instead of being compared with them. Otherwise a set of
    // negative delays would report a worst of 0, and a set of positive ones an earliest of 0.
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

// Good for one Run, since counters and queues are not reset. The index of a module in m_modules is
// also its epoll tag; the vector keeps its size, so references into it stay valid.
class Crowd {
public:
    explicit Crowd(const TModuleCrowdOptions& options) : m_options(options), m_modules(options.Count) {}
    // Links still up at the end of Run are closed here, after the OnKeepAlivesDone callback. Close
    // sets Fd to -1, so no descriptor is closed twice.
    ~Crowd()
    {
        for (Module& module : m_modules)
            if (module.Fd >= 0)
                close(module.Fd);
        if (m_epoll >= 0)
            close(m_epoll);
    }

    TModuleCrowdResult Run()
    {
        m_result.Modules = m_options.Count;
        m_epoll = epoll_create1(0);
        if (m_epoll < 0 || !ConnectAll())
            return m_result;
        m_result.Started = true;
        const Clock::time_point start = Clock::now();
        // Failed and refused links also advance m_answered, so they do not hold up the wait. The
        // 100 ms limit lets the timeout be checked while nothing arrives.
        while (m_answered < m_options.Count && Clock::now() - start < m_options.ConnectTimeout)
            Poll(std::chrono::milliseconds(100));
        m_result.AuthenticationMs = Ms(Clock::now() - start);
        if (m_options.OnAuthenticated)
            m_options.OnAuthenticated(m_result.Authenticated, m_result.AuthenticationMs);
        // What the server sends at a first link (the leave of configuration
        // mode) is answered before the keep-alives begin, as a module's
        // first keep-alive comes a period after its link: the links are
        // settled once the server has sent nothing for two spacings.
        m_lastRequest = Clock::now();
        // Each package moves m_lastRequest and so restarts the quiet period, but the whole wait
        // shares ConnectTimeout with authentication and may be cut short. The added millisecond
        // makes up for the cast, which truncates: with 0.4 ms left it would give 0 and the loop
        // would spin.
        while (Clock::now() - m_lastRequest < 2 * m_options.Spacing && Clock::now() - start < m_options.ConnectTimeout)
            Poll(std::chrono::duration_cast<std::chrono::milliseconds>(m_lastRequest + 2 * m_options.Spacing -
                                                                        Clock::now()) +
                 std::chrono::milliseconds(1));
        m_result.SettledMs = Ms(Clock::now() - start);

        // The keep-alives, spread evenly over the period; every module owes
        // those that fall before the end, linked or not.
        m_start = Clock::now();
        const Clock::time_point end = m_start + m_options.Duration;
        std::vector<bool> linked(m_modules.size());
        for (int i = 0; i < m_options.Count; ++i) {
            // With a period of 60 s and 4 modules the first sends fall at 0, 15, 30 and 45 s. Over
            // a duration of 120 s module 1 owes two, at 15 and 75 s. Multiplying before dividing
            // keeps the rounding small.
            const Clock::time_point first = m_start + m_options.Period * i / m_options.Count;
            for (Clock::time_point when = first; when < end; when += m_options.Period)
                ++m_result.KeepAlivesDue;
            linked[static_cast<std::size_t>(i)] = m_modules[static_cast<std::size_t>(i)].Phase == Module::State::Ready;
            if (linked[static_cast<std::size_t>(i)] && first < end)
                m_due.push({first, i});
        }
        while (!m_due.empty() || Awaiting()) {
            const Clock::time_point now = Clock::now();
            if (!m_due.empty() && m_due.top().first <= now) {
                const auto [when, index] = m_due.top();
                m_due.pop();
                SendKeepAlive(index);
                // The next send is planned from the planned time, not the actual one, so a late
                // send does not shift those after it.
                if (when + m_options.Period < end)
                    m_due.push({when + m_options.Period, index});
                continue;
            }
            // A reply not in long after the last keep-alive will not come.
            if (m_due.empty() && now > end + m_options.Period)
                break;
            // Sends already due were handled above, so the top of the queue lies ahead; with no
            // sends left, the wait is cut into 100 ms steps to check the give-up time.
            const Clock::time_point next = m_due.empty() ? now + std::chrono::milliseconds(100) : m_due.top().first;
            Poll(std::chrono::duration_cast<std::chrono::milliseconds>(next - now) + std::chrono::milliseconds(1));
        }
        // Being Ready at both ends is proof enough, because a closed link does not come back.
        for (std::size_t i = 0; i < m_modules.size(); ++i)
            m_result.LinkedWholeRun += linked[i] && m_modules[i].Phase == Module::State::Ready;
        // Nothing is read from the sockets while this callback runs, but the links stay open.
        if (m_options.OnKeepAlivesDone)
            m_options.OnKeepAlivesDone();
        m_result.Replies = m_replies.count;
        m_result.ReplyBeyondWorstMs = m_replies.worst;
        m_result.ReplyBeyondMeanMs = m_replies.Mean();
        m_result.ReplyBeyondEarliestMs = m_replies.earliest;
        m_result.AuthBeyondWorstMs = m_auths.worst;
        return m_result;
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
            // Without this, TCP may hold a small package back to join it with later ones, which
            // would distort the measured delays.
            const int one = 1;
            setsockopt(module.Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // A non-blocking connect normally reports EINPROGRESS; its outcome arrives later as an
            // event in Poll. After a failure here, the destructor closes the sockets opened so
            // far.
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
        return std::any_of(m_modules.begin(), m_modules.end(), [](const Module& m) { return m.Awaiting(); });
    }

    void Poll(std::chrono::milliseconds timeout)
    {
        epoll_event events[256];
        // A negative timeout would make epoll_wait block without limit, hence the lower bound of
        // 0. Events beyond 256 are reported by the next call, and a failed wait leaves the loop
        // with nothing to do.
        const int n = epoll_wait(m_epoll, events, 256, static_cast<int>(std::max<std::int64_t>(timeout.count(), 0)));
        const Clock::time_point now = Clock::now();
        for (int e = 0; e < n; ++e) {
            const int index = static_cast<int>(events[e].data.u32);
            Module& module = m_modules[static_cast<std::size_t>(index)];
            if (module.Phase == Module::State::Connecting && (events[e].events & (EPOLLOUT | EPOLLERR | EPOLLHUP)))
                Connected(index, now);
            // Phase is looked at again, so a link that has just connected can be read in the same
            // pass and one that has just failed is skipped.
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
        // A failed connect wakes epoll too, so the socket's own error tells the outcome.
        if (getsockopt(module.Fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Close(index);
            return;
        }
        ++m_result.Connected;
        // Write events are dropped once connected: an idle socket is writable nearly all the time
        // and would wake each wait at once.
        epoll_event event {};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<std::uint32_t>(index);
        epoll_ctl(m_epoll, EPOLL_CTL_MOD, module.Fd, &event);
        char number[12];
        std::snprintf(number, sizeof number, "%04d", index);
        // Set before Send, which may close the link: set afterwards, it would overwrite Closed and
        // bring a dead module back.
        module.Phase = Module::State::Authenticating;
        module.AuthSent = now;
        Send(index, TGprsCommand::Auth, m_options.ImeiPrefix + number + ";1.4.0.12;CONEX=0;ALARM=1;");
    }

    void SendKeepAlive(int index)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        if (module.Phase != Module::State::Ready)
            return;
        // A reply still owed is not waited for: it is counted missing unless
        // it comes, late, before this one's.
        module.Replies.push_back({Owed::Kind::KeepAlive, Clock::now()});
        // The reply is queued before the send because a failed Send closes the link and clears the
        // queue. Queued afterwards, it would keep a dead module awaited until the run gives up.
        ++m_result.KeepAlivesSent;
        Send(index, TGprsCommand::KeepAlive, " ");
    }

    template <typename Payload>
    void Send(int index, TGprsCommand command, const Payload& payload)
    {
        // A short send closes the link as an error does, since the server could not find the next
        // package after half of one. MSG_NOSIGNAL turns a broken connection into an error instead
        // of a SIGPIPE that ends the process.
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
                // Received may close the module: it is looked at no more then.
                for (std::size_t at = 0; at < static_cast<std::size_t>(got) && module.Fd >= 0;) {
                    // One chunk may hold several packages or a piece of one; Feed tells how many
                    // bytes it took and the loop goes on from there.
                    at += module.In.Feed(chunk + at, static_cast<std::size_t>(got) - at);
                    if (!module.In.Complete())
                        continue;
                    const std::uint8_t* bytes = module.In.Bytes();
                    const std::uint16_t command = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
                    const std::size_t kept = module.In.Kept();
                    // The payload lies between the header and the last two bytes. For a refused or
                    // too short package both ends of the range are the same, which gives an empty
                    // payload.
                    const std::vector<std::uint8_t> payload(
                        bytes + std::min(kept, GprsHeaderSize),
                        bytes + (module.In.Refused() || kept < GprsOverhead ? std::min(kept, GprsHeaderSize)
                                                                            : kept - 2));
                    // The payload has been copied out by now, as the bytes belong to the framer
                    // that is being emptied for the next package.
                    module.In.Reset();
                    Received(index, command, payload, now);
                }
                // If Received closed the link, the next recv on -1 fails, Close finds the module
                // already Closed, and Read returns.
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

    void Received(int index, std::uint16_t code, const std::vector<std::uint8_t>& payload, Clock::time_point now)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        const auto command = static_cast<TGprsCommand>(code);
        m_lastRequest = now;
        const bool welcome = std::string(payload.begin(), payload.end()) == "WELCOME";
        if (module.Phase == Module::State::Authenticating) {
            ++m_answered;
            // A module called in is welcomed into configuration mode, and
            // acknowledges it.
            if ((command == TGprsCommand::AuthOK || command == TGprsCommand::SetCfgMode) && welcome) {
                ++m_result.Authenticated;
                module.Phase = Module::State::Ready;
                // With a FirstSpacing of 1000 ms, an answer after 1030 ms counts as 30 ms; an
                // earlier one comes out negative.
                m_auths.Add(Ms(now - (module.AuthSent + m_options.FirstSpacing)));
                if (command == TGprsCommand::SetCfgMode)
                    Acknowledge(index);
            } else {
                ++m_result.Unexpected;
                Close(index);
            }
            return;
        }
        switch (command) {
        case TGprsCommand::Ack_OK:
        case TGprsCommand::Ack_ERROR: {
            if (module.Replies.empty()) {
                ++m_result.Unexpected;
                break;
            }
            // An Ack_ERROR uses up its entry as well, so later replies still meet the right send,
            // but it adds no delay sample.
            const Owed owed = module.Replies.front();
            module.Replies.pop_front();
            if (command != TGprsCommand::Ack_OK)
                ++m_result.Unexpected;
            else if (owed.What == Owed::Kind::KeepAlive)
                m_replies.Add(Ms(now - (owed.Sent + m_options.Spacing)));
            else
                Acknowledge(index); // the records were taken: the read is over
            break;
        }
        case TGprsCommand::InstrumentList:
        case TGprsCommand::InstrSearch:
            // No instrument on the module's bus.
            ++m_result.Requests;
            Send(index, command, std::vector<std::uint8_t> {});
            break;
        case TGprsCommand::GetSetup:
            if (payload.empty()) {
                ++m_result.Unexpected;
                break;
            }
            ++m_result.Requests;
            Send(index, command, SetupFrame(payload[0]));
            break;
        case TGprsCommand::GetAlarmInfo:
            ++m_result.Requests;
            // An alarm read takes three steps: the end mark goes out, the server's Ack_OK meets
            // this entry, and only then is the read itself acknowledged.
            module.Replies.push_back({Owed::Kind::AlarmEnd, now});
            Send(index, TGprsCommand::AlarmInfoEnd, EndMark());
            break;
        case TGprsCommand::GetAlarmCfg:
            ++m_result.Requests;
            Send(index, TGprsCommand::GetAlarmCfgEnd, std::vector<std::uint8_t> {0xFF});
            break;
        default:
            if (!GprsModuleAcknowledges(command)) {
                ++m_result.Unexpected;
                break;
            }
            if (command == TGprsCommand::ExitCfgMode)
                ++m_result.ExitCfgModes;
            ++m_result.Requests;
            Acknowledge(index);
            break;
        }
    }

    void Acknowledge(int index) { Send(index, TGprsCommand::Ack_OK_QVCel, " "); }

    void Close(int index)
    {
        Module& module = m_modules[static_cast<std::size_t>(index)];
        if (module.Phase == Module::State::Closed)
            return;
        // A link lost before its welcome counts as answered, or the wait in Run would last until
        // ConnectTimeout. Only the loss of a Ready link counts as Dropped.
        if (module.Phase == Module::State::Connecting || module.Phase == Module::State::Authenticating)
            ++m_answered;
        if (module.Phase == Module::State::Ready)
            ++m_result.Dropped;
        module.Phase = Module::State::Closed;
        // A closed link gets no more replies, and entries left here would keep Awaiting true.
        module.Replies.clear();
        ++m_result.Closed;
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, module.Fd, nullptr);
        close(module.Fd);
        module.Fd = -1;
    }

    const TModuleCrowdOptions m_options;
    std::vector<Module> m_modules;
    int m_epoll = -1;
    int m_answered = 0;
    TModuleCrowdResult m_result;
    Delays m_replies, m_auths;
    Clock::time_point m_start;
    Clock::time_point m_lastRequest; // the last package from the server
    // std::greater puts the earliest send on top; at equal times the lower index goes first.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_due;
};

} // namespace

TModuleCrowdResult RunModuleCrowdFor(const TModuleCrowdOptions& options)
{
    Crowd crowd(options);
    return crowd.Run();
}

int RunModuleCrowd(const TModuleCrowdOptions& options)
{
    // Works on a copy because both callbacks are replaced; those the caller set are not called.
    TModuleCrowdOptions printing = options;
    printing.OnAuthenticated = [](int authenticated, double milliseconds) {
        std::printf("AUTHENTICATED %d %.0f\n", authenticated, milliseconds);
        // Output to a pipe is buffered, and the reader needs this line while the run goes on.
        std::fflush(stdout);
    };
    printing.OnKeepAlivesDone = [] {
        std::printf("KEEPALIVES_DONE\n");
        std::fflush(stdout);
        // The links stay up until the reader has counted them: it writes a
        // line (or closes standard input).
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
    };
    const TModuleCrowdResult result = RunModuleCrowdFor(printing);
    if (!result.Started)
        return 1;
    std::printf("MODULES %d\n", result.Modules);
    std::printf("CONNECTED %d\n", result.Connected);
    std::printf("KEEPALIVES_DUE %ld\n", result.KeepAlivesDue);
    std::printf("KEEPALIVES %ld\n", result.KeepAlivesSent);
    std::printf("REPLIES %ld\n", result.Replies);
    std::printf("MISSING %ld\n", result.Missing());
    std::printf("REQUESTS %ld\n", result.Requests);
    std::printf("EXIT_CFG_MODES %ld\n", result.ExitCfgModes);
    std::printf("UNEXPECTED %ld\n", result.Unexpected);
    std::printf("CLOSED %d\n", result.Closed);
    std::printf("DROPPED %d\n", result.Dropped);
    std::printf("LINKED_WHOLE_RUN %d\n", result.LinkedWholeRun);
    std::printf("EVERY_LINK_KEPT %d\n", result.EveryLinkKept() ? 1 : 0);
    std::printf("REPLY_BEYOND_WORST_MS %.1f\n", result.ReplyBeyondWorstMs);
    std::printf("REPLY_BEYOND_MEAN_MS %.1f\n", result.ReplyBeyondMeanMs);
    std::printf("REPLY_BEYOND_EARLIEST_MS %.1f\n", result.ReplyBeyondEarliestMs);
    std::printf("AUTH_BEYOND_WORST_MS %.1f\n", result.AuthBeyondWorstMs);
    std::printf("SETTLED_MS %.0f\n", result.SettledMs);
    std::printf("DONE\n");
    std::fflush(stdout);
    // Missing replies and dropped links still end with 0; the reader judges them by the printed
    // figures.
    return 0;
}

} // namespace bench
