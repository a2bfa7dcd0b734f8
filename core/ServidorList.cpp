/*
 * Takes a server out of the list by its position and, when the list owns its servers, frees it.
 */
#include "core/ServidorList.h"

#include "core/Servidor.h"

// Out of line, where TServidor is complete.
TServidorList::TServidorList(bool ownsObjects) : TTrackedList(ownsObjects) {}

TServidorList::~TServidorList() = default;

std::int32_t TServidorList::Remove(TServidor* server)
{
    const std::int32_t index = IndexOf(server);
    if (index < 0)
        return -1;
    // Out first: the server's destructor makes it leave the lists that still hold it.
    Forget(static_cast<std::size_t>(index));
    if (OwnsObjects())
        delete server;
    return index;
}
