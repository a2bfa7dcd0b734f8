/*
 * Passes the timeouts of a QTimer on to OnTimer, which is looked up at each tick and may be empty.
 * A setter that changes its value restarts or stops the wait through Update.
 */
#include "platform/Timer.h"

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer();
    });
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == m_interval)
        return;
    m_interval = milliseconds;
    Update();
}

void TTimer::Update()
{
    m_timer.stop();
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}
