#pragma once

#include "core/TrackedList.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QTreeWidgetItem;
class TServidor;

// One controller behind a server. Main thread only. Made without an owner and
// freed by whoever holds it (normally its server's owning list); whatever list
// holds it drops it by itself when it is freed elsewhere.
class TInstrumento : public TListMember<TInstrumento> {
public:
    TInstrumento();
    // Fires OnDestroy first; then leaves every list, alarm item and GPRS alarm
    // rule that points to it and frees its displays.
    virtual ~TInstrumento();
    TInstrumento(const TInstrumento&) = delete;
    TInstrumento& operator=(const TInstrumento&) = delete;

    std::function<void(TInstrumento* sender)> OnDestroy;
    // Database id; -1 for an instrument found by a GPRS search until stored.
    std::int32_t Id = 0;
    // Address on the server's line; 248 and above are not instruments.
    std::int32_t Address = 0;
    std::string Description;
    std::int32_t Model = 0;
    std::int32_t Status = 0;
    // Model-specific type codes; -1 when the instrument has none.
    std::int32_t Tipo = -1;
    std::int32_t Tipo2 = -1;
    // The node of the server tree (not owned).
    QTreeWidgetItem* TreeNode = nullptr;
    // The server holding it (not owned); set by TServidor::AddInstrument,
    // cleared by TServidor::RemoveInstrument.
    TServidor* Server = nullptr;
    // The six virtual-alarm limits in the monitoring server's integer form
    // (value times 10 to the power of its decimals); not stored in the data file.
    std::int32_t alarme1H = 0, alarme2H = 0, alarme3H = 0, alarme4H = 0, alarme5H = 0, alarme6H = 0;
    std::int32_t alarme1L = 0, alarme2L = 0, alarme3L = 0, alarme4L = 0, alarme5L = 0, alarme6L = 0;

    // The panel displays made for the instrument: owned, freed with it. A
    // display freed elsewhere (with its page) leaves the list by itself.
    void AddDisplay(QWidget* display);
    std::int32_t DisplayCount() const;
    // The n-th display (from 0) of that class or one derived from it; nil when
    // there are fewer.
    QWidget* FindDisplay(const QMetaObject& displayClass, std::int32_t n) const;
    template <class T> T* FindDisplay(std::int32_t n) const
    {
        return static_cast<T*>(FindDisplay(T::staticMetaObject, n));
    }

private:
    std::vector<QPointer<QWidget>> m_displays;
};
