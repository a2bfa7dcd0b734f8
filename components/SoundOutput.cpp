#include "components/SoundOutput.h"

#include "platform/QtText.h"

#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

// Plays through QSoundEffect, made on first use; without a device its play
// fails quietly.
class TQtSoundOutput : public TSoundOutput {
public:
    void PlayFile(const std::string& path) override
    {
        if (!m_effect)
            m_effect = std::make_unique<QSoundEffect>();
        m_effect->stop();
        m_effect->setSource(QUrl::fromLocalFile(ToQString(path)));
        m_effect->play();
    }

    void StopAll() override
    {
        if (!m_effect)
            return;
        m_effect->stop();
        // Let go of the file, which the player deletes next.
        m_effect->setSource(QUrl());
    }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

TQtSoundOutput& RealOutput()
{
    // Left to the end of the process: sound objects must not outlive Qt's
    // own clean-up order, so the output is never destroyed.
    static TQtSoundOutput* output = new TQtSoundOutput;
    return *output;
}

TSoundOutput* g_output = nullptr;

} // namespace

TSoundOutput& SoundOutput()
{
    return g_output ? *g_output : RealOutput();
}

TSoundOutput* SetSoundOutput(TSoundOutput* output)
{
    TSoundOutput* previous = &SoundOutput();
    g_output = output;
    return previous;
}
