#include "platform/Component.h"

#include "platform/QtText.h"

#include <QList>
#include <QPointer>
#include <QVariant>

namespace {

constexpr const char* kOwnerProperty = "tavrolOwner";
constexpr const char* kListProperty = "tavrolComponents";

// The owner's list of components: a child object of the owner, so that it
// goes with it and frees the components that are still alive.
class TComponentList : public QObject {
public:
    explicit TComponentList(QObject* owner) : QObject(owner) {}
    ~TComponentList() override
    {
        const QList<QPointer<QObject>> components = m_components;
        m_components.clear();
        for (const QPointer<QObject>& component : components)
            delete component.data();
    }

    QList<QPointer<QObject>> m_components;
};

TComponentList* ListOf(const QObject* owner)
{
    const QVariant value = owner->property(kListProperty);
    return value.isValid() ? static_cast<TComponentList*>(value.value<QObject*>()) : nullptr;
}

} // namespace

void SetOwner(QObject* component, QObject* owner)
{
    if (QObject* old = GetOwner(component); old && old != owner) {
        if (TComponentList* list = ListOf(old))
            list->m_components.removeAll(QPointer<QObject>(component));
    }
    component->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QObject>(owner)));
    if (!owner)
        return;
    TComponentList* list = ListOf(owner);
    if (!list) {
        list = new TComponentList(owner);
        owner->setProperty(kListProperty, QVariant::fromValue(static_cast<QObject*>(list)));
    }
    if (!list->m_components.contains(QPointer<QObject>(component)))
        list->m_components.append(QPointer<QObject>(component));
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
        for (const QPointer<QObject>& component : list->m_components)
            if (component)
                out.push_back(component.data());
    }
    return out;
}

QObject* FindComponent(const QObject* owner, std::string_view name)
{
    if (!owner || name.empty())
        return nullptr;
    const QString wanted = ToQString(name);
    for (QObject* component : OwnedComponents(owner))
        if (component->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}
