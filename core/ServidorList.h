#pragma once

#include "core/TrackedList.h"

#include <cstdint>

class TServidor;

// A list of servers; by default it owns them (Remove, Clear and the destructor
// free them). The main window's list of all servers owns its servers; a
// group's members and the dialogs' lists do not. A server freed elsewhere
// leaves every list by itself, so a group never holds a freed member. Main
// thread only.
class TServidorList : public TTrackedList<TServidor> {
public:
    explicit TServidorList(bool ownsObjects = true);
    virtual ~TServidorList();

    // Takes the server out; an owning list frees it. Its index before, or -1.
    std::int32_t Remove(TServidor* server);
};
