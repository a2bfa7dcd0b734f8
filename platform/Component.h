#pragma once

#include <QObject>

#include <cstddef>
#include <string_view>
#include <vector>

// Ownership by name, as the class library's components have it, apart from
// Qt's parent (which places a widget): a component records the object that
// owns it, the owner frees what it still owns when it is destroyed, and it
// finds its components by name (compared without regard to letter case). A
// component may be placed in any parent, or in none, while its owner holds it.
void SetOwner(QObject* component, QObject* owner);
QObject* GetOwner(const QObject* component);
// The components owner holds, in the order they were given to it.
std::vector<QObject*> OwnedComponents(const QObject* owner);
// The length of the owner's list: the components it holds, as its tests see
// what the list costs.
std::size_t ComponentListLength(const QObject* owner);
// The first component of owner whose object name is name; nullptr when there
// is none or name is empty.
QObject* FindComponent(const QObject* owner, std::string_view name);
