/*
 * Moves the settings of one data file between the fields of an object and two places in that file:
 * the row behind LoadConfig and SaveConfig, and the "CONFIGS" section of the settings store.
 * Loading takes the row first and lets the store override it; saving writes the row first and goes
 * on to the store only if that succeeded. The passwords stay in stored form in the fields, so a
 * check enciphers the typed text instead of deciphering the stored one. Store access goes through
 * four small helpers, which select the section before each read or write.
 */
#include "core/UConfiguracao.h"

#include "core/ManipulaDadosDB.h"
#include "core/qvSqliteStorage.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Secrets.h"

#include <algorithm>

namespace {

const char* const kSection = "CONFIGS";
const char* const kTemporaryPassword = "senhaprovisoria";

// An empty text counts as blank too. So does any byte from 0 to 32, tabs and line breaks included;
// the cast keeps accented bytes above 127 from turning negative and passing as blanks.
bool BlankOnly(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

} // namespace

// --- stored texts ---

TStoredTextCipher::TStoredTextCipher() : TStoredTextCipher(StoredDataPassPhrase()) {}

TStoredTextCipher::TStoredTextCipher(const std::string& passPhrase)
{
    // ECB takes no initialisation vector, so under one key the same text gives the same stored
    // form. The round trip in Decrypt and the comparison in CheckPassword both depend on that.
    m_cipher.SetCipherMode(cmECB);
    m_cipher.SetKeySize(ks128);
    m_cipher.GenerateKey(passPhrase);
}

std::string TStoredTextCipher::Encrypt(const std::string& text) const
{
    if (BlankOnly(text))
        return text;
    try {
        return m_cipher.EncryptString(text);
    } catch (const Exception&) {
        return text;
    }
}

std::string TStoredTextCipher::Decrypt(const std::string& text) const
{
    if (BlankOnly(text))
        return text;
    std::string plain;
    try {
        plain = m_cipher.DecryptString(text);
    } catch (const Exception&) {
        return text;
    }
    // The Base64 reader is lenient and one final block in sixteen passes its
    // count check under any key, so a plain value could decipher to noise.
    // The stored form of a text is always the same: only a text that is the
    // stored form of what it deciphers to is one.
    try {
        return m_cipher.EncryptString(plain) == text ? plain : text;
    } catch (const Exception&) {
        return text;
    }
}

std::string EncryptStoredText(const std::string& text)
{
    // Testing for blanks first saves making a key for a text that would come back as it is. Any
    // other text builds a cipher of its own here.
    return BlankOnly(text) ? text : TStoredTextCipher().Encrypt(text);
}

std::string DecryptStoredText(const std::string& text)
{
    return BlankOnly(text) ? text : TStoredTextCipher().Decrypt(text);
}

// --- TConfiguracao ---

TConfiguracao::TConfiguracao(TManipulaDadosDB* dataFile) : ManipulaDados(dataFile)
{
    LoadDefaults();
}

TConfiguracao::TConfiguracao(const TConfiguracao& other) : TPersistent()
{
    // Needed because Assign skips DefaultUseGprs and DefaultGprsPort. The machine setting is read
    // anew, so a copy may hold another default than its source, and copying can raise
    // EConvertError.
    LoadDefaults();
    Assign(&other);
}

void TConfiguracao::LoadDefaults()
{
    DefaultUseGprs = 0;
    DefaultGprsPort = 5009;
    const auto registry = OpenRegistry(RegistryRoot::LocalMachine);
    const QVariant value = registry->value(RegistryGroupPath(std::string(kViewerKey) + "\\DefaultUseGPRS"));
    // A missing value keeps the 0 set above. One that is present but no integer raises, and as
    // both constructors call this method, no object comes into being.
    if (value.isValid()) {
        const auto number = TryStrToInt(FromQString(value.toString()));
        if (!number)
            throw EConvertError("Invalid data type for 'DefaultUseGPRS'");
        DefaultUseGprs = *number;
    }
    // Any number but 0 turns waiting on, so 2 counts as 1 does. The number itself stays in
    // DefaultUseGprs, where Load uses it as a fallback.
    WaitGprs = DefaultUseGprs != 0;
    GprsPort = DefaultGprsPort;
}

void TConfiguracao::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TConfiguracao*>(source);
    // The cast gives null for a null source as well as for another class, so the base class deals
    // with both.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    Versao = other->Versao;
    AdmName = other->AdmName;
    AdmEmail = other->AdmEmail;
    AdmPassword = other->AdmPassword;
    PwToClose = other->PwToClose;
    WaitGprs = other->WaitGprs;
    GprsPort = other->GprsPort;
    // Only the pointer is copied: both objects then read and write the same data file.
    ManipulaDados = other->ManipulaDados;
}

void TConfiguracao::RequireDataFile() const
{
    if (!ManipulaDados)
        throw EInvalidPointer("Parameter 'ManipulaDados' must be defined.");
}

bool TConfiguracao::Load()
{
    RequireDataFile();
    // Goes first because the fields as they stand afterwards are the fallbacks of the reads below,
    // except for the two GPRS values.
    if (!ManipulaDados->LoadConfig(*this))
        return false;
    Versao = ReadInteger(kSection, "versao", Versao);
    AdmName = ReadString(kSection, "adm_name", AdmName);
    AdmEmail = ReadString(kSection, "adm_email", AdmEmail);
    AdmPassword = ReadString(kSection, "adm_password", AdmPassword);
    PwToClose = ReadInteger(kSection, "pw_to_close", PwToClose ? 1 : 0) != 0;
    // Both GPRS reads fall back to the defaults, not to the fields, so a file without these keys
    // does not take over the values of a file loaded earlier.
    WaitGprs = ReadInteger(kSection, "WaitGprs", DefaultUseGprs) != 0;
    GprsPort = ReadInteger(kSection, "GprsPort", DefaultGprsPort);
    return true;
}

bool TConfiguracao::Save()
{
    RequireDataFile();
    if (!ManipulaDados->SaveConfig(*this))
        return false;
    // The key names must stay those that Load reads, or a saved value would come back as its
    // fallback. The temporary password is not among them; SetTemporaryPassword writes it by
    // itself.
    WriteInteger(kSection, "versao", Versao);
    WriteString(kSection, "adm_name", AdmName);
    WriteString(kSection, "adm_email", AdmEmail);
    WriteString(kSection, "adm_password", AdmPassword);
    WriteInteger(kSection, "pw_to_close", PwToClose ? 1 : 0);
    WriteInteger(kSection, "WaitGprs", WaitGprs ? 1 : 0);
    WriteInteger(kSection, "GprsPort", GprsPort);
    return true;
}

bool TConfiguracao::CheckPassword(const std::string& typed) const
{
    const std::string stored = EncryptStoredText(typed);
    const std::string temporary = ReadString(kSection, kTemporaryPassword, "");
    // A blank entry is its own stored form, so without the test for empty it would match a
    // temporary password that is not set.
    if (!temporary.empty() && temporary == stored)
        return true;
    return stored == AdmPassword;
}

void TConfiguracao::SetTemporaryPassword(const std::string& plain)
{
    RequireDataFile();
    WriteString(kSection, kTemporaryPassword, EncryptStoredText(plain));
}

std::string TConfiguracao::GetTemporaryPassword() const
{
    RequireDataFile();
    return DecryptStoredText(ReadString(kSection, kTemporaryPassword, ""));
}

std::string TConfiguracao::ReadString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const
{
    // The store is null when no data file is bound and also when the bound one returns none; both
    // lead to the fallback.
    TqvSqliteStorage* store = ManipulaDados ? ManipulaDados->Settings() : nullptr;
    if (!store)
        return fallback;
    // The store keeps the sub-path after the call, so each helper sets it again and relies on no
    // earlier caller.
    store->SetSubPath(section);
    return store->ReadString(key, fallback);
}

std::int32_t TConfiguracao::ReadInteger(const std::string& section, const std::string& key,
                                        std::int32_t fallback) const
{
    TqvSqliteStorage* store = ManipulaDados ? ManipulaDados->Settings() : nullptr;
    if (!store)
        return fallback;
    store->SetSubPath(section);
    return store->ReadInteger(key, fallback);
}

void TConfiguracao::WriteString(const std::string& section, const std::string& key, const std::string& value) const
{
    // Without a store the value is dropped silently. Save and SetTemporaryPassword rule out the
    // unbound case beforehand with RequireDataFile.
    if (TqvSqliteStorage* store = ManipulaDados ? ManipulaDados->Settings() : nullptr) {
        store->SetSubPath(section);
        store->WriteString(key, value);
    }
}

void TConfiguracao::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) const
{
    if (TqvSqliteStorage* store = ManipulaDados ? ManipulaDados->Settings() : nullptr) {
        store->SetSubPath(section);
        store->WriteInteger(key, value);
    }
}
