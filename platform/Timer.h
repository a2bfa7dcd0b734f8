#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// A timer as the class library has it: enabled or not, with an interval in
// milliseconds; it ticks only while it is enabled and its interval is above 0
// (an interval of 0 never ticks). Changing the interval or enabling it starts
// the wait again. Ticks arrive through the owning thread's event loop.
class TTimer : public QObject {
public:
    explicit TTimer(QObject* parent = nullptr);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);

    std::function<void()> OnTimer;

private:
    void Update();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 1000;
};
