#pragma once

#include <QAbstractSocket>

#include <optional>

// The kinds of error a link's socket reports, which decide what the link
// records of it (TransacComm::SocketError).
enum class TSocketErrorKind {
    General,
    Send,
    Receive,
    Connect,
    Disconnect,
    Accept,
    Lookup,
};

// What the link was doing with its socket when the socket reported an error:
// Qt's error values say what went wrong, not which operation failed.
enum class TSocketStep {
    Connecting, // TransacComm::Connect's wait, from connectToHost to connected or failed
    Sending,    // the one write of a request frame in TransacComm::Send
    Waiting,    // any other wait (the reply, the pause before a replay, the lock)
};

// The kind of one of Qt's socket errors:
// - HostNotFoundError: "lookup" (only name resolution reports it);
// - RemoteHostClosedError: none. Qt reports the server's close this way (an
//   end of stream, or a reset met while reading or writing); a close is not an
//   error event: the transaction ends because the socket is no longer
//   connected, with its code unchanged;
// - while connecting, every other error is "connect" (refused, timed out,
//   network or host unreachable, no resources, a proxy's failure);
// - while a request frame is written, every other error is "send";
// - while waiting, the socket reports what failed in reading: NetworkError
//   and SocketResourceError are "receive"; the rest (UnknownSocketError,
//   OperationError, TemporaryError, ...) is "general". A request goes to
//   the socket whole in Send, so no later write fails during a wait.
std::optional<TSocketErrorKind> SocketErrorKind(QAbstractSocket::SocketError error, TSocketStep step);

// The Windows-sockets code that stands for one of Qt's socket errors, for the
// line the error texts end with; 0 for one that has none.
int WinsockCode(QAbstractSocket::SocketError error);
