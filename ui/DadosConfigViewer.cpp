/*
 * Copies, compares, loads and saves the viewer's preferences, field by field against a keyed
 * store. The whole takes the store's current sub-path once and runs each part with its own section
 * appended, so a part uses bare value names and relies on its caller for the section. Loading
 * offers the values now held as defaults, so it is meant to run on a record already holding
 * sensible ones. The password is turned to its stored form on saving and back on loading.
 */
#include "ui/DadosConfigViewer.h"

#include "core/UConfiguracao.h"
#include "core/qvSqliteStorage.h"

#include <functional>

namespace {

constexpr const char* kSonoro = "\\Sonoro";
constexpr const char* kEnvioEmail = "\\EnvioEmail";
constexpr const char* kPluginSMS = "\\PluginSMS";

// Runs work under the sub-path base + section, and gives the store its
// sub-path back however work ends.
void UnderSection(TqvSqliteStorage& store, const std::string& base, const char* section,
                  const std::function<void()>& work)
{
    // The destructor also runs while an exception passes through, so a failing read or write can't
    // leave the store inside a section. It is built before the first SetSubPath so that this call
    // is covered too. Both members are references: the caller's base string must live until the
    // end.
    struct Restore {
        TqvSqliteStorage& store;
        const std::string& base;
        ~Restore() { store.SetSubPath(base); }
    } restore{store, base};
    // The section is appended to base, not to the store's present sub-path, so sections never
    // nest: base "\Viewer" gives "\Viewer\Sonoro", then "\Viewer\EnvioEmail".
    store.SetSubPath(base + section);
    work();
}

} // namespace

// --- TcfgAlarmeSonoro ---

TcfgAlarmeSonoro::TcfgAlarmeSonoro() : ArqAudio(std::make_unique<TMemoryStream>()) {}

void TcfgAlarmeSonoro::Assign(const TcfgAlarmeSonoro& other)
{
    if (&other == this)
        return;
    NomeArquivo = other.NomeArquivo;
    EmitirSom = other.EmitirSom;
    TempoEmitirNovamente = other.TempoEmitirNovamente;
    TempoDuracaoArq = other.TempoDuracaoArq;
    // The sound is copied byte by byte because each record owns its stream; sharing the pointer
    // would let a later change in one record show in the other.
    const std::string bytes = other.ArqAudio->Bytes();
    ArqAudio->Clear();
    ArqAudio->Write(bytes.data(), bytes.size());
    // Left at the start, so that whoever reads the sound next gets it from its first byte.
    ArqAudio->SetPosition(0);
}

// The comparisons stop at the first difference, with the sizes before the bytes, so sounds of
// different length are told apart without comparing their contents. The duration is compared
// exactly, without a tolerance. Moving the positions is possible in a const method because the
// streams are reached through pointers.
bool TcfgAlarmeSonoro::Equals(const TcfgAlarmeSonoro& other) const
{
    ArqAudio->SetPosition(0);
    other.ArqAudio->SetPosition(0);
    return NomeArquivo == other.NomeArquivo && EmitirSom == other.EmitirSom &&
           TempoEmitirNovamente == other.TempoEmitirNovamente && TempoDuracaoArq == other.TempoDuracaoArq &&
           ArqAudio->Size() == other.ArqAudio->Size() && ArqAudio->Bytes() == other.ArqAudio->Bytes();
}

void TcfgAlarmeSonoro::Load(TqvSqliteStorage& store)
{
    EmitirSom = store.ReadBoolean("EmitirSom", EmitirSom);
    TempoEmitirNovamente = store.ReadInteger("TempoEmitirNovamente", TempoEmitirNovamente);
    NomeArquivo = store.ReadString("NomeArquivo", NomeArquivo);
    TempoDuracaoArq = store.ReadFloat("TempoDuracaoArq", TempoDuracaoArq);
    // A missing sound leaves the one held.
    TMemoryStream stored;
    // Read into a separate stream first: the held sound is cleared only after the store has
    // delivered another one.
    if (store.ReadStream("ArqAudio", &stored)) {
        ArqAudio->Clear();
        ArqAudio->CopyFrom(stored, 0);
    }
    ArqAudio->SetPosition(0);
}

void TcfgAlarmeSonoro::Save(TqvSqliteStorage& store) const
{
    store.WriteBoolean("EmitirSom", EmitirSom);
    store.WriteInteger("TempoEmitirNovamente", TempoEmitirNovamente);
    store.WriteString("NomeArquivo", NomeArquivo);
    store.WriteFloat("TempoDuracaoArq", TempoDuracaoArq);
    // Without a sound the stored one is deleted; merely skipping the write would leave an earlier
    // sound in the store, to return at the next Load.
    if (ArqAudio->Size() > 0) {
        ArqAudio->SetPosition(0);
        store.WriteStream("ArqAudio", *ArqAudio);
        ArqAudio->SetPosition(0);
    } else {
        store.DeleteRegisterBlob("ArqAudio");
    }
}

// --- TcfgEnvioEmail ---

bool TcfgEnvioEmail::Equals(const TcfgEnvioEmail& other) const
{
    // Both passwords are compared in plain, as the records hold them. A new field must be added
    // here and in Load and Save; Assign copies the whole object and needs no change.
    return TipoEnvio == other.TipoEnvio && RemetenteNome == other.RemetenteNome &&
           RemetenteEmail == other.RemetenteEmail && ServidorSMTP == other.ServidorSMTP &&
           PortaSMTP == other.PortaSMTP && RequerLogin == other.RequerLogin && Usuario == other.Usuario &&
           Senha == other.Senha && UsarSSL == other.UsarSSL && ClienteMAPI == other.ClienteMAPI;
}

void TcfgEnvioEmail::Load(TqvSqliteStorage& store)
{
    // Each field goes in as its own default, for instance port 25 in a new record.
    TipoEnvio = store.ReadInteger("TipoEnvio", TipoEnvio);
    RemetenteNome = store.ReadString("RemetenteNome", RemetenteNome);
    RemetenteEmail = store.ReadString("RemetenteEmail", RemetenteEmail);
    ServidorSMTP = store.ReadString("ServidorSMTP", ServidorSMTP);
    PortaSMTP = store.ReadInteger("PortaSMTP", PortaSMTP);
    RequerLogin = store.ReadBoolean("RequerLogin", RequerLogin);
    Usuario = store.ReadString("Usuario", Usuario);
    // A password stored in plain by an older installation reads unchanged:
    // only a text that is the stored form of what it deciphers to is taken
    // as enciphered.
    if (store.ValueExists("Senha"))
        Senha = DecryptStoredText(store.ReadString("Senha", {}));
    UsarSSL = store.ReadBoolean("UsarSSL", UsarSSL);
    ClienteMAPI = store.ReadString("ClienteMAPI", ClienteMAPI);
}

void TcfgEnvioEmail::Save(TqvSqliteStorage& store) const
{
    store.WriteInteger("TipoEnvio", TipoEnvio);
    store.WriteString("RemetenteNome", RemetenteNome);
    store.WriteString("RemetenteEmail", RemetenteEmail);
    store.WriteString("ServidorSMTP", ServidorSMTP);
    store.WriteInteger("PortaSMTP", PortaSMTP);
    store.WriteBoolean("RequerLogin", RequerLogin);
    store.WriteString("Usuario", Usuario);
    // A password that was read in plain is written enciphered here, so saving once converts it.
    store.WriteString("Senha", EncryptStoredText(Senha));
    store.WriteBoolean("UsarSSL", UsarSSL);
    store.WriteString("ClienteMAPI", ClienteMAPI);
}

// --- TcfgPluginSMS ---

void TcfgPluginSMS::Load(TqvSqliteStorage& store)
{
    PluginPadrao = store.ReadString("PluginPadrao", PluginPadrao);
}

void TcfgPluginSMS::Save(TqvSqliteStorage& store) const
{
    // Written even when no plug-in is chosen, so that an earlier Id doesn't stay in the store.
    store.WriteString("PluginPadrao", PluginPadrao);
}

// --- TDadosConfigViewer ---

TDadosConfigViewer::TDadosConfigViewer()
    : Sonoro(std::make_unique<TcfgAlarmeSonoro>()), EnvioEmail(std::make_unique<TcfgEnvioEmail>()),
      PluginSMS(std::make_unique<TcfgPluginSMS>())
{
}

TDadosConfigViewer::~TDadosConfigViewer() = default;

// Copies into the parts already held instead of replacing them, so pointers to this object's parts
// stay valid.
void TDadosConfigViewer::Assign(const TDadosConfigViewer& other)
{
    Sonoro->Assign(*other.Sonoro);
    EnvioEmail->Assign(*other.EnvioEmail);
    PluginSMS->Assign(*other.PluginSMS);
}

bool TDadosConfigViewer::Equals(const TDadosConfigViewer& other) const
{
    return Sonoro->Equals(*other.Sonoro) && EnvioEmail->Equals(*other.EnvioEmail) &&
           PluginSMS->Equals(*other.PluginSMS);
}

void TDadosConfigViewer::Load(TqvSqliteStorage& store)
{
    // A copy of its own, taken before the first section is set, since each section restores the
    // sub-path from it.
    const std::string base = store.SubPath();
    UnderSection(store, base, kSonoro, [&] { Sonoro->Load(store); });
    UnderSection(store, base, kEnvioEmail, [&] { EnvioEmail->Load(store); });
    UnderSection(store, base, kPluginSMS, [&] { PluginSMS->Load(store); });
}

void TDadosConfigViewer::Save(TqvSqliteStorage& store) const
{
    // The sections are written in turn, and an exception in one keeps the following ones from
    // being written.
    const std::string base = store.SubPath();
    UnderSection(store, base, kSonoro, [&] { Sonoro->Save(store); });
    UnderSection(store, base, kEnvioEmail, [&] { EnvioEmail->Save(store); });
    UnderSection(store, base, kPluginSMS, [&] { PluginSMS->Save(store); });
}
