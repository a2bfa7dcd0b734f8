#pragma once

#include <QProgressBar>
#include <QTimer>

// The skin pack's step bar: a progress bar with its range and value, with
// or without its text.
class TbsSkinGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TbsSkinGauge(QWidget* parent = nullptr);
};

// The skin pack's endless bar: while active, a block runs along the bar.
class TbsSkinAnimateGauge : public QProgressBar {
    Q_OBJECT
public:
    explicit TbsSkinAnimateGauge(QWidget* parent = nullptr);

    bool Active() const { return m_timer.isActive(); }
    void SetActive(bool active);
    int AnimationPauseMs() const { return m_timer.interval(); }
    void SetAnimationPauseMs(int ms) { m_timer.setInterval(ms); }

private:
    QTimer m_timer;
};
