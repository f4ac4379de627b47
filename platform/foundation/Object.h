// The base of every object with identity that can travel inside a Value: notification
// senders, archived custom classes, objects looked up by class name. It answers its class
// name, a description for logs and "%@", an equality test (identity unless overridden), and
// carries the objects other code associates with it at run time.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace Foundation {

class Value;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual std::string className() const { return "NSObject"; }
    // "<ClassName: 0x...>", as the platform prints objects that say nothing of their own.
    virtual std::string description() const;
    virtual bool isEqual(const Object& other) const { return this == &other; }

    // This object as the class the caller knows it to be (the object must be held by a
    // shared_ptr already, as every object with identity is).
    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T> std::shared_ptr<const T> self() const
    {
        return std::static_pointer_cast<const T>(shared_from_this());
    }

    // Objects attached to this one under a key (run-time association); they live as long
    // as this object does.
    void setAssociatedValue(const void* key, const Value& value);
    Value associatedValue(const void* key) const;

private:
    struct Associations;
    mutable std::mutex m_associatedMutex;
    std::unique_ptr<Associations> m_associated;
};

} // namespace Foundation
