#include "platform/bsSkinGauge.h"

TbsSkinGauge::TbsSkinGauge(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

TbsSkinAnimateGauge::TbsSkinAnimateGauge(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
    setRange(0, 1);
    setValue(0);
    m_timer.setInterval(1000);
}

void TbsSkinAnimateGauge::SetActive(bool active)
{
    if (active == Active())
        return;
    // Active, the bar is the style's busy indicator, which moves by itself;
    // the timer only tells that it runs.
    if (active) {
        setRange(0, 0);
        m_timer.start();
    } else {
        m_timer.stop();
        setRange(0, 1);
        setValue(0);
    }
}
