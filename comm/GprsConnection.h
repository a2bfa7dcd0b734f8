#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TGprsPackage;

// One module's connection as the module server sees it, on the main thread:
// what it is, whether the module has authenticated on it, and the one way
// packages go out on it. TGprsConnThread is the connection of a socket; the
// module server's simulation stands in one of its own.
class TGprsConnection {
public:
    virtual ~TGprsConnection() = default;

    virtual std::int32_t ConnectionId() const = 0;
    // The module's IP address as dotted text.
    virtual const std::string& RemoteAddress() const = 0;
    // Set once the module's Auth has been accepted.
    virtual bool Authenticated() const = 0;
    virtual void SetAuthenticated() = 0;
    // The connection is ending or has ended: nothing goes out on it any more.
    virtual bool Terminated() const = 0;
    // While a received package is being answered (from its hand-over until
    // the queue has been drained) the package waits in the queue and goes
    // out after the reply; otherwise it is sent at once, the caller waiting
    // for the spacing. Raises the null-payload Exception for an empty
    // payload. The tag names the operation it belongs to (0: none).
    virtual void QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag = 0) = 0;
    // The packages of that tag that wait in the queue, not yet on the wire,
    // are discarded; how many.
    virtual std::size_t Withdraw(std::uint64_t tag) = 0;
    // Told on the main thread once a package queued with a tag other than 0
    // has been written to the wire: from the main thread's event loop when
    // the connection wrote it from its queue, from inside QueuePackage when
    // it went out at once. Its tag and command. Set on the main thread
    // before the first package is queued.
    using SentEvent = std::function<void(std::uint64_t tag, std::uint16_t command)>;
    virtual void SetOnSent(SentEvent onSent) = 0;
    // Whether the last package of a tag other than 0 written to the wire
    // was of that tag and command; known on any thread as soon as it was
    // written, before its telling comes. The pages of a set share their
    // operation's tag: an earlier page written is not its last page. A
    // package whose write failed was not written: neither told nor kept.
    virtual bool LastSent(std::uint64_t tag, std::uint16_t command) const = 0;
    // Ends the connection.
    virtual void Drop() = 0;
};
