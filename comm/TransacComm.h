#pragma once

#include "cipher/LbClass.h"
#include "comm/LinkFrame.h"
#include "comm/SocketErrorKind.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class Language;
class QAbstractEventDispatcher;
class QObject;
class QTcpSocket;
class QThread;
class QTimer;

// The link's error codes (GetErrorCode).
enum TLinkError : int {
    LinkErrorNone = 0,
    LinkErrorConnect = 1,     // "ERRO_CONEXÃO_SERVIDOR"
    LinkErrorTimeout = 2,     // "TEMPO_ESGOTADO"
    LinkErrorLost = 3,        // "CONEXÃO_PERDIDA"
    LinkErrorSend = 4,        // "ERRO_ENVIANDO_DADOS"
    LinkErrorReceive = 5,     // "ERRO_RECEBENDO_DADOS"
    LinkErrorException = -1,  // an exception inside a transaction; the text is left as it was
};

// What one transaction left behind.
struct TTransactOutcome {
    bool Ok = false;
    int ErrorCode = LinkErrorNone;
    std::string ErrorText;
    std::string Reply;
};

// The encrypted transaction link to one monitoring server: one request at a
// time, enciphered and framed, and its framed reply.
//
// Threads: the socket is created by the first Connect and belongs to that
// thread (the owner: the polling thread); only the owner touches it, and its
// notifications are handled while the owner waits (for the connection, for a
// reply, for the lock), by running the owner's events. A transaction asked
// for on any other thread is handed to the owner, which runs it at its next
// RunHandedRequests (between two polls), while the asking thread waits
// running its own events; Abort may be called from any thread. Everything
// else belongs to the owner.
class TransacComm {
public:
    // owner: none in the viewer. language: the link's error texts; not owned.
    TransacComm(QObject* owner, const Language* language);
    ~TransacComm();
    TransacComm(const TransacComm&) = delete;
    TransacComm& operator=(const TransacComm&) = delete;

    // Makes thread the owner before any Connect (the polling thread does so
    // when it is made, so that a transaction asked for before it has
    // connected waits for it instead of opening a socket elsewhere).
    void SetOwnerThread(QThread* thread);

    // Host name or numeric address; true when connected. The time-out is the
    // reply wait of every later transaction. Waits as long as the socket layer
    // takes, or until Abort. Does not take the lock. A port outside 1 to 65535
    // fails at once with code 1 and the text of "PORTA_INVALIDA".
    [[nodiscard]] bool Connect(const std::string& host, int port, int timeoutSeconds);
    [[nodiscard]] bool Connect(const std::string& host, int port, std::chrono::milliseconds timeout);
    // Owner thread: closes the socket and clears the error flag.
    void Close();
    // Any thread: the transport is stopped for good: a running wait ends, the
    // socket is closed by its owner, and no connection is made again.
    void Abort();
    bool Aborted() const { return m_abort.load(); }

    // True when the request went out and a reply arrived with no error while
    // the socket stayed connected; GetReply then gives it. A request that
    // found the link closed makes one reconnection: when that link closes
    // again before its replayed login is answered, or the login is refused,
    // it fails with code 3; closed once the login was answered, it fails
    // without a code, as on the link it found. A request unanswered for the
    // reply wait fails with code 2 and closes the connection, so that its
    // late reply is never taken for another's.
    [[nodiscard]] bool Transact(const std::string& text);
    // Remembers the text (replayed after every reconnection), then Transact.
    [[nodiscard]] bool TransactRemember(const std::string& text);
    // Transact from any thread, with its outcome.
    TTransactOutcome Exchange(const std::string& text);

    // Owner thread: the outcome of the last transaction.
    const std::string& GetReply() const { return m_reply; }
    int GetErrorCode() const { return m_errorCode; }
    // The error text; the text of "CONEXÃO_PERDIDA" when there is none and
    // the socket is closed without an error.
    std::string GetErrorText();
    bool IsActive() const;

    void Lock();
    void Unlock() { m_lock.unlock(); }

    // Owner thread: runs the transactions other threads handed over; fails
    // them, and every later one, once the owner is ending.
    void RunHandedRequests();
    void FailHandedRequests();
    bool HasHandedRequests() const;
    // Called (on the asking thread) when a transaction has been handed over,
    // so that the owner's wait between polls can end.
    void SetHandOffNotifier(std::function<void()> notifier);

    // Owner thread, before it ends: frees the socket on its own thread.
    void ReleaseSocket();

    // Requests in the packed form; nothing in the viewer sets it.
    void SetCompressedSend(bool compressed) { m_compressedSend = compressed; }

    // Owner thread: the socket's error event, with the system's error code
    // (a Windows-sockets code, 0 for none). Public so that every kind can be
    // played without a network that fails on cue.
    void SocketError(TSocketErrorKind kind, int systemCode);

private:
    struct HandedRequest;

    enum class TReconnect {
        Done,     // connected, and the remembered request (if any) answered
        Failed,   // the connection failed, closed again before the replay was
                  // answered, or the replay failed or was refused
        TimedOut, // the replay went unanswered for the reply wait
    };

    bool TransactHere(const std::string& text);
    TTransactOutcome OutcomeHere(bool ok);
    bool Send(const std::string& text);
    // One attempt to reconnect a closed link, with the remembered request
    // replayed.
    TReconnect Reconnect();
    TReconnect Replay();
    // Steps 3 to 6 of a send: the frame of the text, in one write.
    bool SendFrame(const std::string& text);
    // Waits for the reply; a request unanswered for the wait takes its
    // connection with it (DropUnanswered).
    bool WaitReply();
    void DropUnanswered();
    void SocketRead();
    void MakeSocket();
    void SetError(int code, const char* key);
    std::string Text(const char* key) const;
    // Runs the owner's events once, for at most until the deadline.
    void Pump(std::chrono::steady_clock::time_point deadline);
    void PauseMs(std::chrono::milliseconds pause);
    bool OnOwnerThread() const;
    void WakeOwner();
    static void FinishRequest(HandedRequest& request, TTransactOutcome outcome);

    const Language* m_language;
    TLbRijndael m_cipher;
    QTcpSocket* m_socket = nullptr; // owner thread
    QTimer* m_timer = nullptr;      // owner thread: ends a wait at its deadline
    std::atomic<QThread*> m_owner{nullptr};
    std::mutex m_wakeLock;                           // guards m_dispatcher
    QAbstractEventDispatcher* m_dispatcher = nullptr; // the owner's, while its socket exists
    std::atomic<bool> m_abort{false};
    bool m_compressedSend = false;
    TSocketStep m_step = TSocketStep::Waiting; // owner thread

    std::string m_host;    // the name of the last Connect, or empty
    std::string m_address; // the numeric address of the last Connect, or empty
    int m_port = 0;
    std::chrono::milliseconds m_timeout{0};
    std::chrono::steady_clock::time_point m_deadline;

    int m_errorCode = LinkErrorNone;
    bool m_errorFlag = false;
    std::string m_errorText;
    bool m_replyFlag = false;
    std::string m_reply;
    std::string m_remembered;
    TReplyBuffer m_received;

    // The transaction lock: one transaction at a time, re-entered by a
    // replayed login.
    std::recursive_mutex m_lock;

    mutable std::mutex m_handOffLock; // guards the three below
    std::deque<std::shared_ptr<HandedRequest>> m_handed;
    bool m_handOffClosed = false;
    std::function<void()> m_handOffNotifier;
};

// Whether Connect takes the text for a host name (it holds a byte from "B" to
// "y") rather than a numeric address.
bool IsHostName(const std::string& text);
