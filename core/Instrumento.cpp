/*
 * Ties a controller's display widgets to its lifetime. A display deleted elsewhere leaves a null
 * entry in m_displays, which counting and searching skip.
 */
#include "core/Instrumento.h"

#include "core/AlarmeListVwr.h"
#include "core/EstruturaAlarmesGprs.h"

TInstrumento::TInstrumento() = default;

TInstrumento::~TInstrumento()
{
    if (OnDestroy) {
        // The copy keeps the callable alive even if the handler replaces or clears OnDestroy while
        // it runs.
        const auto handler = OnDestroy;
        handler(this);
    }
    LeaveLists();
    TAlarmeItemVwr::ReleaseInstrument(this);
    TqvAlarmGprs::ReleaseInstrument(this);
    // If one display is the parent of another, deleting it nulls the other's entry, and deleting
    // null does nothing.
    for (const QPointer<QWidget>& display : m_displays)
        delete display.data();
}

void TInstrumento::AddDisplay(QWidget* display)
{
    if (display)
        m_displays.emplace_back(display);
}

std::int32_t TInstrumento::DisplayCount() const
{
    std::int32_t count = 0;
    for (const QPointer<QWidget>& display : m_displays)
        if (display)
            ++count;
    return count;
}

QWidget* TInstrumento::FindDisplay(const QMetaObject& displayClass, std::int32_t n) const
{
    for (const QPointer<QWidget>& display : m_displays) {
        if (!display || !display->metaObject()->inherits(&displayClass))
            continue;
        // Only matching displays count down n: with n = 1 the first match is passed over and the
        // second returned.
        if (n-- == 0)
            return display.data();
    }
    return nullptr;
}
