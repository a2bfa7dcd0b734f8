/*
 * Plays a wave held in memory again and again, with a pause between the rounds. Play writes the
 * data to a temporary file, starts it and switches on the repeat timer, whose ticks start the same
 * file again. Stop ends the sound, switches the timer off and removes the file. The timer's
 * enabled state is also the player's active state, and both loading methods call Stop first so
 * that the file and the data in memory stay in step.
 */
#include "components/qvWavePlayer.h"

#include "components/SoundOutput.h"
#include "platform/Exception.h"
#include "platform/QtText.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The temporary folder, read once per process, ending with a separator.
const std::string& TempFolder()
{
    static const std::string folder = FromQString(QDir::tempPath()) + "/";
    return folder;
}

// Reads a little-endian number. The bytes are taken as unsigned, since a plain char above 127
// could be negative and would spoil the higher bits.
std::uint32_t Read32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint32_t Read16(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8);
}

// A single write may take only part of the data, so the loop goes on from where it ended; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TqvWavePlayer::TqvWavePlayer()
{
    m_repeatTimer.SetEnabled(false);
    m_repeatTimer.OnTimer = [this] { PlayTempFile(); };
}

TqvWavePlayer::~TqvWavePlayer()
{
    Stop();
}

// The new interval is set at once, so a running repetition follows it without another Play.
void TqvWavePlayer::SetPause(int seconds)
{
    m_pause = seconds;
    m_repeatTimer.SetInterval(GetRepeatInterval());
}

void TqvWavePlayer::SetActive(bool active)
{
    if (active == m_repeatTimer.Enabled())
        return;
    if (active)
        Play();
    else
        Stop();
}

void TqvWavePlayer::LoadFromStream(TStream* stream)
{
    // Stopping removes the temporary file with the old sound; the next Play then writes the new
    // data.
    Stop();
    m_waveData.Clear();
    if (!stream)
        return;
    stream->SetPosition(0);
    m_waveData.CopyFrom(*stream, 0);
    m_waveData.SetPosition(0);
}

void TqvWavePlayer::LoadFromFile(const std::string& path)
{
    Stop();
    if (path.empty()) {
        m_waveData.Clear();
        return;
    }
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot open file \"" + path + "\". " + FromQString(file.errorString()));
    // The whole file is read before the old data is cleared, so a failure to open or read throws
    // with the earlier sound still loaded, though stopped.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception("Cannot read file \"" + path + "\". " + FromQString(file.errorString()));
    m_waveData.Clear();
    m_waveData.Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    m_waveData.SetPosition(0);
}

// Checks the three header marks and a minimum of 44 bytes, the length of a plain wave header; the
// format fields are not examined.
bool TqvWavePlayer::IsValidWave() const
{
    if (m_waveData.Size() < 44)
        return false;
    const char* d = m_waveData.Memory();
    return std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0 && std::memcmp(d + 12, "fmt ", 4) == 0;
}

std::uint32_t TqvWavePlayer::GetDuration() const
{
    if (m_waveData.Size() < 44)
        return 0;
    const char* d = m_waveData.Memory();
    const std::uint32_t size = Read32(d + 4);
    const std::uint32_t rate = Read32(d + 24);
    const std::uint32_t bits = Read16(d + 34);
    const std::uint32_t channels = Read16(d + 22);
    // A header that declares no rate, sample size or channels, or a RIFF
    // size too small to hold any sound, has no length.
    if (rate == 0 || bits == 0 || channels == 0 || size < 44)
        return 0;
    // Whole seconds, rounded down; 352 is the 44 header bytes in bits. A size of 16044 at rate
    // 8000, 8 bits and one channel gives 128000 / 8000 / 8 / 1 = 2.
    return (size * 8u - 352u) / rate / bits / channels;
}

// Milliseconds from one start to the next, so the sound's own length is included: 2 seconds of
// sound and a pause of 3 give 5000. Data that is no valid wave gives 0.
int TqvWavePlayer::GetRepeatInterval() const
{
    if (!IsValidWave())
        return 0;
    const double interval = GetDuration() * 1000.0 + static_cast<double>(m_pause) * 1000;
    // The sum is made in double and clamped, because a long duration or pause in milliseconds can
    // exceed an int.
    return static_cast<int>(std::clamp(interval, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

bool TqvWavePlayer::WriteTempFile()
{
    const std::string stamp = FromQString(QTime::currentTime().toString(QStringLiteral("HHmmsszzz")));
    // Created anew, never through an existing name or link, readable by the owner only.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The first try has no suffix, later ones add "_1", "_2" and so on when the name is taken.
        const std::string name =
            TempFolder() + "alarm_" + stamp + (attempt ? "_" + std::to_string(attempt) : std::string()) + ".wav";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            qWarning("Alarm sound: cannot create %s: %s", name.c_str(), std::strerror(errno));
            return false;
        }
        const bool written = WriteAll(fd, m_waveData.Memory(), static_cast<std::size_t>(m_waveData.Size()));
        // The result of close counts too, since a write error may be reported only there.
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            qWarning("Alarm sound: cannot write %s", name.c_str());
            ::unlink(name.c_str());
            return false;
        }
        // The name is kept only once the file is complete, so a non-empty name means there is a
        // file to play and to remove.
        m_tempFileName = name;
        return true;
    }
    qWarning("Alarm sound: no free temporary file name");
    return false;
}

void TqvWavePlayer::Play()
{
    // Playing anew while active goes through Stop, which clears the file name, so the file is
    // written again below.
    if (m_repeatTimer.Enabled())
        Stop();
    // A failed write is only logged: the name stays empty, the timer still runs and each tick
    // plays nothing.
    if (m_tempFileName.empty())
        (void)WriteTempFile();
    m_repeatTimer.SetInterval(GetRepeatInterval());
    PlayTempFile();
    m_repeatTimer.SetEnabled(true);
}

void TqvWavePlayer::PlayTempFile()
{
    if (!m_tempFileName.empty())
        SoundOutput().PlayFile(m_tempFileName);
}

// Does nothing while the timer is off, so repeated calls and the one from the destructor are
// harmless.
void TqvWavePlayer::Stop()
{
    if (!m_repeatTimer.Enabled())
        return;
    SoundOutput().StopAll();
    m_repeatTimer.SetEnabled(false);
    if (!m_tempFileName.empty())
        ::unlink(m_tempFileName.c_str());
    // The empty name makes the next Play write a new file instead of using the removed one.
    m_tempFileName.clear();
}
