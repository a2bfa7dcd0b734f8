#pragma once

#include "comm/GprsPackage.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

class TGprsConnection;

// What a module's package is to the request the viewer has on the wire: its
// answer's end, a piece on its way (a rule set's or the alarm records'), or
// nothing of it. A module's answer carries no request number: which request
// it answers is told by its command alone, and only because no other
// request of the viewer's can be on the wire meanwhile. Unknown: a refusal
// that may be this request's or the answer still owed to the one before
// (TGprsLink::ListMayBeOwed); nobody can tell which.
enum class TGprsAnswerKind { None, Piece, End, Unknown };
TGprsAnswerKind AnswerKind(std::uint16_t request, std::uint16_t answer);

// A request whose answer decides what the module holds or did: a rule set's
// last page (the module takes the set with it), a function value and a
// clock setting. Once it has gone out, nothing can take it back: its answer
// alone tells.
bool GprsRequestCommits(std::uint16_t command);

// One request of the viewer's on a module's wire.
struct TGprsRequest {
    std::uint16_t Command = 0;
    // The operation that sent it, and which of its requests it was; 0: the
    // link's own (a leave of configuration mode nobody holds any more).
    std::uint64_t Operation = 0;
    std::uint32_t Step = 0;
    // When it went out, or the last piece of its answer came.
    std::chrono::steady_clock::time_point Since;
    // Its package wait passed without its answer.
    bool Late = false;
    // An entry into configuration mode that a leave followed at once, out
    // of turn, as the data file or the module server closed: its answer
    // leaves the module out of it.
    bool LeaveFollows = false;
};

// The wire of one module connection, as the module server keeps it on the
// main thread: the one request on it, the packages waiting for it to be
// free, and the module's configuration mode. Owned by the module server, one
// per live connection.
//
// The module answers in order. The wire is free only once the request on it
// has had the end of its answer: a request whose wait passed stays on it, so
// that whatever the module sends next is still that request's answer, never
// a newer one's. A link whose late request nobody waits for any more is
// dropped, and the module's next call starts clean.
class TGprsLink {
public:
    explicit TGprsLink(TGprsConnection& connection) : Connection(connection) {}
    TGprsLink(const TGprsLink&) = delete;
    TGprsLink& operator=(const TGprsLink&) = delete;

    // The request the package answers (its end or a piece), taken off the
    // wire at its end; nothing when it answers none.
    struct TAnswer {
        TGprsAnswerKind Kind = TGprsAnswerKind::None;
        TGprsRequest Request;
    };
    TAnswer Answer(std::uint16_t command, std::chrono::steady_clock::time_point now);
    // A request goes out now.
    void Sent(const TGprsRequest& request);
    // The request on the wire, when its wait has just passed by then: it is
    // late from now on, and stays on the wire.
    std::optional<TGprsRequest> Expire(std::chrono::steady_clock::time_point now, std::chrono::milliseconds wait);
    bool Free() const { return !OnWire; }
    // The request on the wire is the operation's.
    bool Carries(std::uint64_t operation) const { return OnWire && OnWire->Operation == operation; }

    TGprsConnection& Connection;
    std::optional<TGprsRequest> OnWire;
    // An InstrumentList came while the viewer's InstrumentList was on the
    // wire, and was taken as its answer; but the module sends its list of
    // its own too, and the two may have crossed, the answer still to come.
    // The owed answer is the module's list again (alike, and taken in as
    // its own list), nothing, or a refusal; a refusal now cannot be told
    // from the refusal of the request on the wire. Whatever else answers a
    // later request proves that nothing more is owed.
    bool ListMayBeOwed = false;
    struct TWaiting {
        std::uint64_t Operation = 0;
        std::uint32_t Step = 0;
        std::unique_ptr<TGprsPackage> Package;
    };
    // Packages waiting for the wire to be free, sent one request at a time.
    std::deque<TWaiting> Waiting;
    // The module is in configuration mode, or may be (its entry was
    // acknowledged or is unanswered, an earlier link of it ended so, or it
    // has not been heard of since the data file opened), as far as its
    // answers tell.
    bool ConfigMode = false;
    // The operation that asked for configuration mode and has not let go of
    // it; 0: nobody holds it, and the link brings the module out.
    std::uint64_t ConfigHolder = 0;
    // While above 0, what waits stays until the holder lets go (a package
    // being answered, an operation handing its configuration mode over).
    int Holds = 0;
};
