#pragma once

#include <cstdint>

class TGrupoServidor;
class TGrupoServidorList;
class TInstrumento;
class TServidor;
class TServidorList;

// The data file's operations on servers, groups and instruments, as the
// dialogs and the communication side see them. Each returns success; the
// failure text stays with the data file (TManipulaDadosDB::GetLastError).

class IServerManipulable {
public:
    virtual ~IServerManipulable() = default;
    // Empties the list (an owning list frees its servers), then fills it with
    // the local servers, then the GPRS servers, each kind ordered by name.
    [[nodiscard]] virtual bool LoadServers(TServidorList& list) = 0;
    // Writes the new id into the server.
    [[nodiscard]] virtual bool AddServer(TServidor& server) = 0;
    [[nodiscard]] virtual bool SaveServer(const TServidor& server) = 0;
    // The server's rows and its instruments' rows and alarm rules.
    [[nodiscard]] virtual bool DeleteServer(std::int32_t id) = 0;
};

class IGroupManipulable {
public:
    virtual ~IGroupManipulable() = default;
    [[nodiscard]] virtual bool LoadGroups(TGrupoServidorList& list) = 0;
    [[nodiscard]] virtual bool AddGroup(TGrupoServidor& group) = 0;
    [[nodiscard]] virtual bool SaveGroup(const TGrupoServidor& group) = 0;
    // The group row only: the members' group ids are the caller's to change.
    [[nodiscard]] virtual bool DeleteGroup(std::int32_t id) = 0;
};

class IInstrumentManipulable {
public:
    virtual ~IInstrumentManipulable() = default;
    // The instrument must have its Server; the new id is written into it.
    [[nodiscard]] virtual bool AddInstrument(TInstrumento& instrument) = 0;
    [[nodiscard]] virtual bool SaveInstrument(const TInstrumento& instrument) = 0;
    // The instrument's row and its alarm rules.
    [[nodiscard]] virtual bool DeleteInstrument(std::int32_t id) = 0;
    // Replaces the server's instruments by its stored ones, ordered by
    // description; OnAddInstrument fires for each.
    [[nodiscard]] virtual bool LoadInstruments(TServidor& server) = 0;
};
