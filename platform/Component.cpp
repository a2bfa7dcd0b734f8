#include "platform/Component.h"

#include "platform/QtText.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QVariant>

#include <map>
#include <string>

namespace {

constexpr const char* kOwnerProperty = "tavrolOwner";

// The owner's list of components: a child object of the owner, so that it
// goes with it and frees the components that are still alive.
class TComponentList : public QObject {
public:
    explicit TComponentList(QObject* owner);
    ~TComponentList() override;

    void Add(QObject* component)
    {
        if (!m_components.contains(QPointer<QObject>(component))) {
            m_components.append(QPointer<QObject>(component));
            // A component freed while its owner lives leaves the list: an
            // owner that outlives many (the page that shows the panels of
            // every connection) would otherwise keep an entry for each.
            connect(component, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
        }
        m_found.clear();
    }
    void Remove(QObject* component)
    {
        disconnect(component, &QObject::destroyed, this, nullptr);
        m_components.removeAll(QPointer<QObject>(component));
        m_found.clear();
    }
    QObject* Find(std::string_view name);
    const QList<QPointer<QObject>>& Components() const { return m_components; }

private:
    // A widget tells its end before its guards are cleared, any other
    // object after: both forms of the entry go.
    void Forget(QObject* gone)
    {
        m_components.removeIf([gone](const QPointer<QObject>& each) { return each.isNull() || each.data() == gone; });
        m_found.clear();
    }

    // A name asked before, with the component found for it and that
    // component's name then. Names are unique within an owner, as the class
    // library requires, so the answer holds while the component lives, stays
    // owned here (any change of the list forgets every answer) and keeps its
    // name (checked on every use: a component renamed since is looked up
    // again).
    struct TFound {
        QPointer<QObject> Component;
        QString Name;
    };
    QList<QPointer<QObject>> m_components;
    std::map<std::string, TFound, std::less<>> m_found;
    QObject* m_owner;
};

// Every owner's list, found without a look-up among the owner's properties
// (the panels look their displays up by name on every reading).
struct TListRegistry {
    QMutex Lock;
    QHash<const QObject*, TComponentList*> Lists;
};

// Never destroyed: an owner may outlive the program's static objects.
TListRegistry& Registry()
{
    static auto* registry = new TListRegistry;
    return *registry;
}

TComponentList::TComponentList(QObject* owner) : QObject(owner), m_owner(owner)
{
    TListRegistry& registry = Registry();
    const QMutexLocker guard(&registry.Lock);
    registry.Lists.insert(owner, this);
}

TComponentList::~TComponentList()
{
    {
        TListRegistry& registry = Registry();
        const QMutexLocker guard(&registry.Lock);
        registry.Lists.remove(m_owner);
    }
    const QList<QPointer<QObject>> components = m_components;
    m_components.clear();
    m_found.clear();
    for (const QPointer<QObject>& component : components)
        delete component.data();
}

QObject* TComponentList::Find(std::string_view name)
{
    if (const auto found = m_found.find(name); found != m_found.end()) {
        if (found->second.Component && found->second.Component->objectName() == found->second.Name)
            return found->second.Component.data();
        m_found.erase(found);
    }
    const QString wanted = ToQString(name);
    for (const QPointer<QObject>& component : m_components) {
        if (!component)
            continue;
        QString own = component->objectName();
        if (own.compare(wanted, Qt::CaseInsensitive) == 0) {
            m_found.emplace(std::string(name), TFound {component, std::move(own)});
            return component.data();
        }
    }
    return nullptr;
}

TComponentList* ListOf(const QObject* owner)
{
    TListRegistry& registry = Registry();
    const QMutexLocker guard(&registry.Lock);
    return registry.Lists.value(owner, nullptr);
}

} // namespace

void SetOwner(QObject* component, QObject* owner)
{
    if (QObject* old = GetOwner(component); old && old != owner) {
        if (TComponentList* list = ListOf(old))
            list->Remove(component);
    }
    component->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QObject>(owner)));
    if (!owner)
        return;
    TComponentList* list = ListOf(owner);
    if (!list)
        list = new TComponentList(owner);
    list->Add(component);
}

QObject* GetOwner(const QObject* component)
{
    const QVariant value = component->property(kOwnerProperty);
    return value.isValid() ? value.value<QPointer<QObject>>().data() : nullptr;
}

std::vector<QObject*> OwnedComponents(const QObject* owner)
{
    std::vector<QObject*> out;
    if (const TComponentList* list = owner ? ListOf(owner) : nullptr) {
        for (const QPointer<QObject>& component : list->Components())
            if (component)
                out.push_back(component.data());
    }
    return out;
}

std::size_t ComponentListLength(const QObject* owner)
{
    const TComponentList* list = owner ? ListOf(owner) : nullptr;
    return list ? static_cast<std::size_t>(list->Components().size()) : 0;
}

QObject* FindComponent(const QObject* owner, std::string_view name)
{
    if (!owner || name.empty())
        return nullptr;
    TComponentList* list = ListOf(owner);
    return list ? list->Find(name) : nullptr;
}
