#pragma once

#include "comm/Packages.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Language;
class TInstrumento;
class TransacComm;

// The three transactions the viewer runs with a monitoring server (LOGIN,
// DADOS_INSTR, SALVA_ALARMES) over one transport. Login and PollInstruments
// run on the polling thread; SaveAlarms runs on the main thread and is handed
// to the polling thread by the transport.
class ClManipulaDados {
public:
    // Raises Exception "Parameter 'client' must be defined" without a
    // transport, then "Parameter 'Lang' must be defined" without a language.
    ClManipulaDados(TransacComm* client, const Language* lang);
    ~ClManipulaDados();
    ClManipulaDados(const ClManipulaDados&) = delete;
    ClManipulaDados& operator=(const ClManipulaDados&) = delete;

    // LOGIN, remembered by the transport so that every reconnection replays
    // it. profile (when given) receives "perfil" (0 when absent). A refusal,
    // a link failure or a profile that is not an integer gives false and the
    // last error text.
    [[nodiscard]] bool Login(const std::string& user, const std::string& encryptedPassword,
                             std::int32_t* profile = nullptr);
    // DADOS_INSTR into the caller's package; errorCode is the transport's
    // code of a failure (0 too when it failed without one).
    [[nodiscard]] bool PollInstruments(Packages& reply, int& errorCode);
    // SALVA_ALARMES with the instrument's address and its twelve limits; a
    // failure shows its text (ShowLastError) and gives false, unless the
    // transactions were silenced meanwhile. Main thread.
    [[nodiscard]] bool SaveAlarms(const TInstrumento& instrument);

    std::string GetLastError() const;
    // The last error text in a warning box titled "Tavrol Remote".
    void ShowLastError();

    // Any thread: the operator closed the data file or the program. A
    // SaveAlarms that waits (the close stops the link, which ends it) shows
    // nothing, and its caller, seeing Silenced, tells nothing either: the
    // operator can no longer see what the save was for.
    void Silence() { m_silenced.store(true); }
    bool Silenced() const { return m_silenced.load(); }

    // A SaveAlarms is running: the object must outlive it.
    bool InUse() const { return m_inUse.load() > 0; }

private:
    void SetLastError(const std::string& text);
    // The text of a request that the package text cannot carry.
    bool Refuse(const Packages& request);

    TransacComm* m_client;
    const Language* m_language;
    Packages m_request;                    // polling thread: LOGIN and its reply
    std::unique_ptr<Packages> m_pollRequest; // polling thread: made at the first poll
    std::recursive_mutex m_saveLock;       // held for the whole of SaveAlarms
    mutable std::mutex m_errorLock;        // guards m_lastError
    std::string m_lastError;
    std::atomic<int> m_inUse{0};
    std::atomic<bool> m_silenced{false};
};
