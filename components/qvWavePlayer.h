#pragma once

#include "platform/Stream.h"
#include "platform/Timer.h"

#include <cstdint>
#include <string>

// Keeps the bytes of a WAV sound in memory and, while active, plays them from
// a temporary file again and again: every GetRepeatInterval milliseconds
// (the sound's length in whole seconds from its header, plus Pause). The
// sound goes out through the process's sound output (SoundOutput.h). Each
// activation writes a new temporary file, readable by its owner only; each
// deactivation deletes it. Used on the GUI thread only.
class TqvWavePlayer {
public:
    TqvWavePlayer();
    ~TqvWavePlayer();
    TqvWavePlayer(const TqvWavePlayer&) = delete;
    TqvWavePlayer& operator=(const TqvWavePlayer&) = delete;

    // The temporary file while active, "" otherwise.
    const std::string& TempFileName() const { return m_tempFileName; }
    int Pause() const { return m_pause; }
    void SetPause(int seconds);
    bool Active() const { return m_repeatTimer.Enabled(); }
    // Plays (true) or stops (false) when that changes the state.
    void SetActive(bool active);

    // Stops, then takes the stream's whole content (none for a null stream).
    void LoadFromStream(TStream* stream);
    // Stops, then takes the file's bytes (none for an empty path). A file
    // that cannot be read raises Exception and leaves the sound as it was.
    void LoadFromFile(const std::string& path);

    void Play();
    void Stop();
    void PlayTempFile();

    // At least 44 bytes with "RIFF", "WAVE" and "fmt " in their places.
    bool IsValidWave() const;
    // Whole seconds from the header: (RIFF size * 8 - 352, modulo 2^32)
    // / sample rate / bits per sample / channels, each division dropping the
    // remainder; 0 below 44 bytes, for a RIFF size below 44, or when the
    // rate, bits or channels are 0.
    std::uint32_t GetDuration() const;
    // 0 for an invalid sound, else duration * 1000 + Pause * 1000 milliseconds.
    int GetRepeatInterval() const;

    TTimer& RepeatTimer() { return m_repeatTimer; }
    const TMemoryStream& WaveData() const { return m_waveData; }

private:
    bool WriteTempFile();

    std::string m_tempFileName;
    int m_pause = 0;
    TTimer m_repeatTimer;
    TMemoryStream m_waveData;
};
