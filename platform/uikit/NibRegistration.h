// What makes a class usable from nibs. Everything a class binds is written beside the class:
// in its own header (outlets) and its own .cpp (a static registerNibBindings() that the
// module's one registerClasses() calls, which keeps it from being dropped by the linker). The
// module's registerClasses lists classes, never a class's outlets or actions.
//   - Outlets are members, one declaration each (Foundation::Outlet, platform/foundation/
//     Outlet.h): no registration, no getter, no setter. Only an outlet whose setting does work
//     of its class (a delegate, a data source) is a setter registered with
//     Runtime::registerOutlet in registerNibBindings.
//   - The class itself, so a nib may create it by name (only responders registered this way:
//     a nib never creates any other class named in its file);
//   - each action, one line naming the action and the method (Runtime::registerAction<T>);
//   - each property a nib may set, with a setter that reads the JSON value through NibValue;
//   - for a class that sends actions (controls), how an action from the nib is attached for a
//     named event.
//
//     class QueueCell : public Foundation::Named<QueueCell, "QueueCell", UIKit::TableViewCell> {
//     public:
//         static void registerNibBindings();
//         Foundation::Outlet<UIKit::Label> titleLabel{this, "titleLabel"};
//         void removeButtonClicked();
//     };
//     void QueueCell::registerNibBindings()           // in QueueCell.cpp
//     {
//         UIKit::registerNibClass<QueueCell>();
//         Runtime::registerAction<QueueCell>("removeButtonClicked:", &QueueCell::removeButtonClicked);
//     }
//
//     UIKit::registerNibProperty<Label>("text", [](Label& label, const Foundation::Value& value) {
//         label.setText(UIKit::NibValue::string(value));
//     });
//     UIKit::registerNibActionConnector<Control>(
//         [](Control& control, std::string_view event, UIKit::NibAction action) {
//             auto events = controlEventsNamed(event); // "touchUpInside", "valueChanged", ...
//             if (!events)
//                 return false;
//             control.addTarget(std::move(action), *events);
//             return true;
//         });
//
// A subclass inherits its superclass's outlets, actions, properties and connector and may
// replace the registered ones. A nib that names an outlet the class does not have, or wires an
// outlet member to an object of another class, does not load: the error names the nib, the
// class and the outlet, and the platform's loading calls raise with it.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Properties.h"

#include <functional>
#include <memory>
#include <string_view>

namespace UIKit {

// Registers T (a Responder) with its factory, so nibs may create it by name.
template <class T>
std::shared_ptr<const Runtime::Class> registerNibClass(Runtime::ClassDescription description = {})
{
    description.factory = Runtime::factoryOf<T>();
    return Runtime::registerClass<T>(std::move(description));
}

// A property nibs may set on T (and its subclasses): `set(T&, const Foundation::Value&)`.
template <class T, class F> void registerNibProperty(std::string_view key, F set)
{
    Runtime::registerProperty(T::staticClassName(), key, {}, Runtime::setterOf<T>(std::move(set)));
}

// An action the nib wired: sends its action to its target (the nib's owner or one of its
// objects, held weakly: nothing happens once the target is gone), or, for the first responder,
// along the responder chain from the sender's window's first responder (from the sender when
// that window has none) to the first responder that has the action. The sender is the object
// that fires it.
using NibAction = std::function<void(const std::shared_ptr<Foundation::Object>& sender)>;
// Attaches `action` to `sender` for the named event; false when the sender has no such event.
using NibActionConnector =
    std::function<bool(Foundation::Object& sender, std::string_view event, NibAction action)>;

void registerNibActionConnector(std::string_view className, NibActionConnector connector);

// `connect(T& sender, std::string_view event, NibAction action) -> bool`.
template <class T, class F> void registerNibActionConnector(F connect)
{
    registerNibActionConnector(
        T::staticClassName(),
        [connect = std::move(connect)](Foundation::Object& sender, std::string_view event, NibAction action) {
            T* typed = dynamic_cast<T*>(&sender);
            return typed && connect(*typed, event, std::move(action));
        });
}

// The connector of the class or its nearest registered superclass that has one; empty when
// none has.
NibActionConnector nibActionConnector(std::string_view className);

// The views' common nib properties (frame, autoresizingMask, backgroundColor, alpha, hidden,
// tag, clipsToBounds, contentMode, userInteractionEnabled, accessibilityLabel) and the nib
// loader behind view controllers; UIKit's registerClasses calls it.
void registerNibClasses();

} // namespace UIKit
