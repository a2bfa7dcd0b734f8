#pragma once

#include "cipher/LbClass.h"
#include "platform/Persistent.h"

#include <cstdint>
#include <string>

class TManipulaDadosDB;

// The stored form of the passwords and e-mail addresses kept in data files:
// the enciphered text of the cipher component (AES-128, ECB, Base64) under the
// stored-data pass phrase in force. A text that is empty once trimmed of
// blanks is kept as it is; a text that does not decipher, or is no stored form
// of the text it deciphers to, comes back unchanged (plain values still read).
std::string EncryptStoredText(const std::string& text);
std::string DecryptStoredText(const std::string& text);

// The same under one key made once, for reading many rows.
class TStoredTextCipher {
public:
    // Keyed from the stored-data pass phrase setting.
    TStoredTextCipher();
    explicit TStoredTextCipher(const std::string& passPhrase);

    std::string Encrypt(const std::string& text) const;
    std::string Decrypt(const std::string& text) const;

private:
    TLbRijndael m_cipher;
};

// The settings of one data file: the administrator's name, e-mail address and
// password, whether the password is asked before the file is closed, whether
// the viewer listens for GPRS modules and on which port. They live in the
// file's configuracao row and in the section "CONFIGS" of its settings store.
// Main thread only.
class TConfiguracao : public TPersistent {
public:
    // Sets the defaults (the machine-wide "DefaultUseGPRS" value, port 5009)
    // and binds the object to the data file (nil: unbound). Raises Exception
    // when "DefaultUseGPRS" is not an integer.
    explicit TConfiguracao(TManipulaDadosDB* dataFile);
    // The defaults, then Assign from the other object.
    TConfiguracao(const TConfiguracao& other);
    TConfiguracao& operator=(const TConfiguracao&) = delete;

    // The machine-wide default of waiting for GPRS modules; 0 when absent.
    std::int32_t DefaultUseGprs = 0;
    std::int32_t DefaultGprsPort = 5009;
    std::int32_t Versao = 0;
    std::string AdmName;
    // Stored form (EncryptStoredText).
    std::string AdmEmail;
    // Stored form; empty when the file has no password.
    std::string AdmPassword;
    bool PwToClose = false;
    // The GPRS module server listens on GprsPort while the file is open.
    bool WaitGprs = false;
    std::int32_t GprsPort = 5009;
    // The data file the settings belong to; not owned. The main window binds
    // it when it opens a file and clears it when it closes one.
    TManipulaDadosDB* ManipulaDados = nullptr;

    // From a TConfiguracao: every field but the two defaults, the data file
    // included. Any other source raises EConvertError.
    void Assign(const TPersistent* source) override;
    const char* ClassName() const override { return "TConfiguracao"; }

    // Load, Save and the temporary password raise EInvalidPointer "Parameter
    // 'ManipulaDados' must be defined." while unbound. A failed load keeps
    // the values held; a failed save writes nothing to "CONFIGS".
    [[nodiscard]] bool Load();
    [[nodiscard]] bool Save();

    // The typed text against the temporary password (when one is set), then
    // against the administrator password, as stored forms.
    bool CheckPassword(const std::string& typed) const;
    void SetTemporaryPassword(const std::string& plain);
    // Plain; empty when there is none.
    std::string GetTemporaryPassword() const;

    // Any section of the bound file's settings store: the default while no
    // open data file is bound; writes then do nothing.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) const;
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) const;

private:
    void LoadDefaults();
    void RequireDataFile() const;
};
