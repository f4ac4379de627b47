#include "platform/foundation/Object.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"

#include <cassert>
#include <cstdio>
#include <map>

namespace Foundation {

// Most objects that have associations have one, so the first sits in place and only more
// keys make a map.
struct Object::Associations {
    bool hasFirst = false;
    const void* firstKey = nullptr;
    Value first;
    std::map<const void*, Value> more;

    Value* find(const void* key)
    {
        if (hasFirst && firstKey == key)
            return &first;
        auto it = more.find(key);
        return it == more.end() ? nullptr : &it->second;
    }
};

Object::Object() = default;
Object::~Object() = default;

std::string Object::description() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    return std::string("<").append(className()) + ": " + buf + ">";
}

void Object::setAssociatedValue(const void* key, const Value& value)
{
    std::lock_guard lock(m_associatedMutex);
    if (value.isNull()) {
        if (!m_associated)
            return;
        if (m_associated->hasFirst && m_associated->firstKey == key) {
            m_associated->hasFirst = false;
            m_associated->first = Value();
        } else {
            m_associated->more.erase(key);
        }
        return;
    }
    if (!m_associated)
        m_associated = std::make_unique<Associations>();
    if (Value* held = m_associated->find(key)) {
        *held = value;
    } else if (!m_associated->hasFirst) {
        m_associated->hasFirst = true;
        m_associated->firstKey = key;
        m_associated->first = value;
    } else {
        m_associated->more.emplace(key, value);
    }
}

OutletBase* Object::outletNamed(std::string_view name) const
{
    for (OutletBase* outlet = m_outlets; outlet; outlet = outlet->m_next)
        if (outlet->m_name == name)
            return outlet;
    return nullptr;
}

OutletBase::OutletBase(Object* owner, std::string_view name)
    : m_owner(owner), m_name(name), m_next(owner->m_outlets)
{
    assert(!owner->outletNamed(name) && "an outlet name is declared once per object");
    owner->m_outlets = this;
}

OutletBase::~OutletBase()
{
    // Members go in the reverse order they came, so this is the first outlet in the list.
    for (OutletBase** link = &m_owner->m_outlets; *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            return;
        }
}

void Object::runDidCreate()
{
    if (m_created)
        return;
    m_created = true;
    didCreate();
}

void Object::checkCreated() const
{
    if (m_createRequired && !m_created)
        Exception::raise(InternalInconsistencyException,
                         std::string(className()) +
                             " was made without Object::create, so its built-in parts are missing");
}

Value Object::associatedValue(const void* key) const
{
    std::lock_guard lock(m_associatedMutex);
    if (!m_associated)
        return {};
    const Value* held = m_associated->find(key);
    return held ? *held : Value();
}

} // namespace Foundation
