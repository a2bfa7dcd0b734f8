#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

class TqvSqliteStorage;

// The viewer's own preferences, which belong to the installation and not to
// a data file: the alarm sound, the way e-mail is sent and the default SMS
// plug-in. Copied, compared, loaded and saved as a whole. Each record's Load
// and Save work under the store's current sub-path (its section); the whole
// sets the sections and gives the store back its sub-path. Main thread.

// The alarm sound.
class TcfgAlarmeSonoro {
public:
    TcfgAlarmeSonoro();
    TcfgAlarmeSonoro(const TcfgAlarmeSonoro&) = delete;
    TcfgAlarmeSonoro& operator=(const TcfgAlarmeSonoro&) = delete;

    // The bytes of the chosen WAV file.
    std::unique_ptr<TMemoryStream> ArqAudio;
    // The file's name as shown, without its folder.
    std::string NomeArquivo;
    bool EmitirSom = false;
    // Seconds of silence before the sound plays again.
    std::int32_t TempoEmitirNovamente = 5;
    // The sound's duration in seconds.
    double TempoDuracaoArq = 0;

    void Assign(const TcfgAlarmeSonoro& other);
    // Every field, the sound byte for byte; rewinds both sounds.
    bool Equals(const TcfgAlarmeSonoro& other) const;
    void Load(TqvSqliteStorage& store);
    void Save(TqvSqliteStorage& store) const;
};

// How e-mail is sent.
class TcfgEnvioEmail {
public:
    // 0 through an SMTP server, 1 through a mail client of the computer.
    std::int32_t TipoEnvio = 0;
    std::string RemetenteNome;
    std::string RemetenteEmail;
    std::string ServidorSMTP;
    std::int32_t PortaSMTP = 25;
    bool RequerLogin = false;
    std::string Usuario;
    // Plain in memory only; the store holds it enciphered. Never logged.
    std::string Senha;
    bool UsarSSL = false;
    // The mail client to use; empty: the desktop's default.
    std::string ClienteMAPI;

    void Assign(const TcfgEnvioEmail& other) { *this = other; }
    // All ten fields, texts exactly.
    bool Equals(const TcfgEnvioEmail& other) const;
    void Load(TqvSqliteStorage& store);
    void Save(TqvSqliteStorage& store) const;
};

// The default SMS plug-in.
class TcfgPluginSMS {
public:
    // The plug-in's Id; empty: none.
    std::string PluginPadrao;

    void Assign(const TcfgPluginSMS& other) { PluginPadrao = other.PluginPadrao; }
    bool Equals(const TcfgPluginSMS& other) const { return PluginPadrao == other.PluginPadrao; }
    void Load(TqvSqliteStorage& store);
    void Save(TqvSqliteStorage& store) const;
};

class TDadosConfigViewer {
public:
    TDadosConfigViewer();
    ~TDadosConfigViewer();
    TDadosConfigViewer(const TDadosConfigViewer&) = delete;
    TDadosConfigViewer& operator=(const TDadosConfigViewer&) = delete;

    std::unique_ptr<TcfgAlarmeSonoro> Sonoro;
    std::unique_ptr<TcfgEnvioEmail> EnvioEmail;
    std::unique_ptr<TcfgPluginSMS> PluginSMS;

    void Assign(const TDadosConfigViewer& other);
    bool Equals(const TDadosConfigViewer& other) const;
    // Under the store's sub-path P: P + "\Sonoro", "\EnvioEmail", "\PluginSMS";
    // the store has P again afterwards, also when a read raises.
    void Load(TqvSqliteStorage& store);
    void Save(TqvSqliteStorage& store) const;
};
