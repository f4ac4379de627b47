// An outlet: a reference to another object that code binding by name (a nib, above all) sets
// on an object by the outlet's name. An outlet is one declaration, a public member that names
// itself and registers with the object it belongs to as it is constructed:
//     class QueueCell : public Foundation::Named<QueueCell, "QueueCell", UIKit::TableViewCell> {
//     public:
//         Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
//         Foundation::StrongOutlet<UIKit::View> headerView{this, "headerView"};
//     };
//     cell->titleLabel()              // the label, or null (never set, or gone since)
//     cell->titleLabel.set(label)     // what Runtime::setOutlet(*cell, "titleLabel", label) does
// An Outlet holds its object weakly, as outlets are (the view tree owns the views; the caller
// owns a nib's top-level objects); a StrongOutlet holds it (a cell taken out of a row nib).
// The name is the nib's, byte for byte; the member carries the same name.
//
// The rules:
// - A reference a nib sets is an Outlet member of the class, never a member with a getter, a
//   setter and a registration elsewhere. Nothing else registers it: declaring it is enough, and
//   a subclass inherits it with the member.
// - An outlet whose setting does work of the class (a delegate, a data source, a controller's
//   view) stays a setter, registered with Runtime::registerOutlet beside the class.
// - A name is declared once per object: a subclass does not declare its base's outlet again.
// - An object set through its name must be a T: the nib loader refuses (naming nib, class and
//   outlet) an object of another class; one set here otherwise leaves the outlet empty.
//
// Main-thread objects, like the objects they are members of.
#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <string_view>
#include <type_traits>

namespace Foundation {

// What an object knows of each of its outlets: its name, and how to set it from any object.
class OutletBase {
public:
    OutletBase(const OutletBase&) = delete;
    OutletBase& operator=(const OutletBase&) = delete;

    std::string_view name() const { return m_name; }
    // Whether the outlet can hold `value` (null always fits).
    virtual bool accepts(const Object* value) const = 0;
    // Sets the outlet; an object it does not accept empties it.
    virtual void setObject(const std::shared_ptr<Object>& value) = 0;

protected:
    OutletBase(Object* owner, std::string_view name);
    ~OutletBase();

private:
    friend class Object;

    Object* m_owner;
    std::string_view m_name;
    OutletBase* m_next;
};

template <class T, class Holder> class BasicOutlet final : public OutletBase {
public:
    // `name` is a literal (the outlet keeps the view, not a copy).
    BasicOutlet(Object* owner, std::string_view name) : OutletBase(owner, name) {}

    std::shared_ptr<T> operator()() const
    {
        if constexpr (std::is_same_v<Holder, std::weak_ptr<T>>)
            return m_value.lock();
        else
            return m_value;
    }
    // The reference without holding it, for a callback that must not keep the object alive.
    std::weak_ptr<T> weak() const { return m_value; }
    void set(Holder value) { m_value = std::move(value); }
    void reset() { m_value.reset(); }

    bool accepts(const Object* value) const override { return !value || dynamic_cast<const T*>(value); }
    void setObject(const std::shared_ptr<Object>& value) override { m_value = std::dynamic_pointer_cast<T>(value); }

private:
    Holder m_value;
};

template <class T> using Outlet = BasicOutlet<T, std::weak_ptr<T>>;
template <class T> using StrongOutlet = BasicOutlet<T, std::shared_ptr<T>>;

} // namespace Foundation
