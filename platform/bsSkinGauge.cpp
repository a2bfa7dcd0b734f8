#include "platform/bsSkinGauge.h"

TbsSkinGauge::TbsSkinGauge(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

TbsSkinAnimateGauge::TbsSkinAnimateGauge(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 10);
    setValue(0);
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { setValue(value() >= maximum() ? 0 : value() + 1); });
}

void TbsSkinAnimateGauge::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        setValue(0);
        m_timer.start();
    } else {
        m_timer.stop();
    }
}
