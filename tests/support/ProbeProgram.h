#pragma once

// A stand-in for a program the viewer starts, which tells what it got, and
// the open-file soft limit raised the way start-up raises it.
#include "platform/DescriptorLimit.h"
#include "tests/support/SimProcess.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>

namespace test {

// A shell script at folder/name that writes into folder/name.out its
// open-file soft limit, its working folder and its arguments, one a line.
class ProbeProgram {
public:
    ProbeProgram(const QString& folder, const QString& name) : m_path(folder + QLatin1Char('/') + name)
    {
        QFile script(m_path);
        if (script.open(QIODevice::WriteOnly))
            script.write("#!/bin/sh\n"
                         "{ ulimit -Sn; pwd; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; }"
                         " > \"$0.part\" && command -p mv \"$0.part\" \"$0.out\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path() const { return m_path; }

    // What the program wrote once it ran; empty when it did not run in time.
    QStringList Seen(int timeoutMs = 10000) const
    {
        const QString out = m_path + QStringLiteral(".out");
        if (!WaitUntil([&] { return QFile::exists(out); }, timeoutMs))
            return {};
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

private:
    QString m_path;
};

// A folder searched first on PATH while the object lives; alone, the only
// one searched.
class FirstOnPath {
public:
    explicit FirstOnPath(const QString& folder, bool alone = false) : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", alone ? QFile::encodeName(folder) : QFile::encodeName(folder) + ':' + m_saved);
    }
    ~FirstOnPath() { qputenv("PATH", m_saved); }
    FirstOnPath(const FirstOnPath&) = delete;
    FirstOnPath& operator=(const FirstOnPath&) = delete;

private:
    QByteArray m_saved;
};

// Lowers the soft limit below the hard one and raises it again as start-up
// does, so that the limit the process "started with" is a known one, below
// the one it runs with; the soft limit found comes back at the end.
class RaisedDescriptorLimit {
public:
    RaisedDescriptorLimit()
    {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = std::min<rlim_t>(1000, m_saved.rlim_max - 1);
        m_starting = static_cast<std::int64_t>(lowered.rlim_cur);
        m_ready = setrlimit(RLIMIT_NOFILE, &lowered) == 0 && RaiseDescriptorLimit() &&
                  StartingDescriptorLimit() == m_starting && DescriptorLimit() > m_starting;
    }
    ~RaisedDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_saved); }
    RaisedDescriptorLimit(const RaisedDescriptorLimit&) = delete;
    RaisedDescriptorLimit& operator=(const RaisedDescriptorLimit&) = delete;

    // The limit was lowered and raised as meant.
    bool Ready() const { return m_ready; }
    // The soft limit a started program must get.
    QString Starting() const { return QString::number(m_starting); }

private:
    rlimit m_saved {};
    std::int64_t m_starting = 0;
    bool m_ready = false;
};

} // namespace test
