#include "comm/ManipulaDados.h"

#include "comm/TransacComm.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"

namespace {

constexpr const char* kSendError = "ERRO_ENVIANDO_DADOS";

} // namespace

ClManipulaDados::ClManipulaDados(TransacComm* client, const Language* lang) : m_client(client), m_language(lang)
{
    if (!client)
        throw Exception("Parameter 'client' must be defined");
    if (!lang)
        throw Exception("Parameter 'Lang' must be defined");
}

ClManipulaDados::~ClManipulaDados() = default;

std::string ClManipulaDados::GetLastError() const
{
    std::lock_guard guard(m_errorLock);
    return m_lastError;
}

void ClManipulaDados::SetLastError(const std::string& text)
{
    std::lock_guard guard(m_errorLock);
    m_lastError = text;
}

bool ClManipulaDados::Refuse(const Packages& request)
{
    // The package text has no escaping: a value holding 0x83 or a name
    // holding "=" would reach the server as other fields. Such a request is
    // not sent.
    if (request.CarryProblem().empty())
        return false;
    SetLastError(m_language->Text(kSendError));
    return true;
}

bool ClManipulaDados::Login(const std::string& user, const std::string& encryptedPassword, std::int32_t* profile)
{
    m_request.SetTransaction("LOGIN");
    m_request.AddField("USER", user);
    m_request.AddField("PWD", encryptedPassword);
    m_request.Serialize();
    if (Refuse(m_request))
        return false;
    if (!m_client->TransactRemember(m_request.GetText())) {
        SetLastError(m_client->GetErrorText());
        return false;
    }
    m_request.Parse(m_client->GetReply());
    if (m_request.HasError()) {
        SetLastError(m_request.GetError());
        return false;
    }
    if (profile) {
        try {
            *profile = m_request.GetFieldInt("perfil");
        } catch (const EConvertError& error) {
            SetLastError(error.Message());
            return false;
        }
    }
    return true;
}

bool ClManipulaDados::PollInstruments(Packages& reply, int& errorCode)
{
    if (!m_pollRequest)
        m_pollRequest = std::make_unique<Packages>();
    m_pollRequest->SetTransaction("DADOS_INSTR");
    m_pollRequest->Serialize();
    if (!m_client->Transact(m_pollRequest->GetText())) {
        // The last error text is left alone: a failed poll has no text of its
        // own, and clearing it here would race with a SaveAlarms of the main
        // thread whose caller is about to read its error.
        errorCode = m_client->GetErrorCode();
        return false;
    }
    reply.Parse(m_client->GetReply());
    errorCode = 0;
    return true;
}

bool ClManipulaDados::SaveAlarms(const TInstrumento& instrument)
{
    // Counted for the whole call, the box included: the polling thread that
    // owns this object is not freed while it runs.
    struct InUse {
        std::atomic<int>& count;
        explicit InUse(std::atomic<int>& c) : count(c) { ++count; }
        ~InUse() { --count; }
    } inUse(m_inUse);
    bool saved = false;
    {
        std::lock_guard guard(m_saveLock);
        SetLastError({});
        Packages request;
        request.SetTransaction("SALVA_ALARMES");
        request.AddFieldInt("endereco", instrument.Address);
        const std::int32_t limits[12] = {instrument.alarme1H, instrument.alarme1L, instrument.alarme2H,
                                         instrument.alarme2L, instrument.alarme3H, instrument.alarme3L,
                                         instrument.alarme4H, instrument.alarme4L, instrument.alarme5H,
                                         instrument.alarme5L, instrument.alarme6H, instrument.alarme6L};
        for (int i = 0; i < 12; ++i)
            request.AddFieldInt("alarme" + std::to_string(i / 2 + 1) + (i % 2 ? "L" : "H"), limits[i]);
        request.Serialize();
        const TTransactOutcome outcome = m_client->Exchange(request.GetText());
        if (outcome.Ok) {
            Packages reply;
            reply.Parse(outcome.Reply);
            saved = !reply.HasError();
            if (!saved)
                SetLastError(reply.GetError());
        } else {
            SetLastError(outcome.ErrorText);
        }
    }
    if (!GetLastError().empty() && !Silenced())
        ShowLastError();
    return saved;
}

void ClManipulaDados::ShowLastError()
{
    const TbsSkinMessage& box = SkinMessageBox();
    box.MessageDlg(GetLastError(), "Tavrol Remote", mtWarning, {mbOK});
}
