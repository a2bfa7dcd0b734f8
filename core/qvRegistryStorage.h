#pragma once

#include "platform/Registry.h"

#include <QString>
#include <QStringList>

#include <string>
#include <utility>

class QWidget;

// The registry's predefined roots.
enum class TqvRegKey { hkClassesRoot, hkCurrentUser, hkLocalMachine, hkUsers, hkPerformanceData, hkCurrentConfig, hkDynData };

// Which parts of a control's placement are read or written.
enum TqvControlPart : unsigned { qvcpSize = 1, qvcpPosition = 2 };

// Named settings under path-like keys in the registry (our QSettings stand-in).
// No state beyond its properties: every operation opens what it needs.
class TqvRegistryStorage {
public:
    bool ReadBoolean(const std::string& key, bool fallback) const;
    int ReadInteger(const std::string& key, int fallback) const;
    std::string ReadString(const std::string& key, const std::string& fallback) const;
    QString ReadWideString(const std::string& key, const QString& fallback) const;
    double ReadFloat(const std::string& key, double fallback) const;
    // Raises when the value is missing: unlike the other reads it gives no default.
    int ReadBinary(const std::string& key, void* buffer, int size) const;
    QStringList ReadMultiSz(const std::string& key, const QStringList& fallback = {}) const;

    // Each write creates the key when missing; nothing when ReadOnly.
    void WriteBoolean(const std::string& key, bool value) const;
    void WriteInteger(const std::string& key, int value) const;
    void WriteString(const std::string& key, const std::string& value) const;
    void WriteWideString(const std::string& key, const QString& value) const;
    void WriteFloat(const std::string& key, double value) const;
    void WriteBinary(const std::string& key, const void* buffer, int size) const;
    void WriteMultiSz(const std::string& key, const QStringList& value) const;

    void ReadControlInformation(QWidget& control, unsigned parts) const;
    void WriteControlInformation(const QWidget& control, unsigned parts) const;
    // Raises "Unable to create key '<path>'" when the key cannot be written.
    void CreateKey(const std::string& keyPath) const;

    void SetRootPath(const std::string& path);
    void SetSubPath(const std::string& section);
    TqvRegKey GetRootReg() const { return m_rootReg; }
    void SetRootReg(TqvRegKey root) { m_rootReg = root; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const std::string& RootPath() const { return m_rootPath; }
    const std::string& SubPath() const { return m_subPath; }
    bool ReadOnly() const { return m_readOnly; }

    // Registry key path and value name of a key.
    std::pair<std::string, std::string> SplitKeyPath(const std::string& key) const;

private:
    // Every read keeps the handle until its value is converted and freed: a
    // value shares its storage with the settings cache the handle's lock
    // guards.
    RegistryHandle Open() const;
    QString SettingsKey(const std::string& key) const;
    void Write(const std::string& key, const QVariant& value) const;

    TqvRegKey m_rootReg = TqvRegKey::hkCurrentUser;
    std::string m_rootPath;
    std::string m_subPath;
    bool m_readOnly = false;
};
