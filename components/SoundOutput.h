#pragma once

#include <string>

// The process's one sound output: plays a WAV file asynchronously, a new
// sound stopping the one still playing. A machine without a sound device
// plays nothing and reports nothing. Used on the GUI thread only.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    // Starts playing the file and returns at once.
    virtual void PlayFile(const std::string& path) = 0;
    // Stops any sound of the process.
    virtual void StopAll() = 0;
};

// The current output: the Qt Multimedia one unless a test put another in place.
TSoundOutput& SoundOutput();
// Puts an output in place (nullptr: the Qt Multimedia one again); returns the
// one that was in place. The caller keeps ownership of what it puts in.
TSoundOutput* SetSoundOutput(TSoundOutput* output);
