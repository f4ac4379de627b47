// Messages sent by name: actions bound by name (nib buttons, toolbar items: a target, an
// action name, a sender) and methods performed by selector text with object arguments
// (performSelector:withObject:withObject: from code that cannot include the receiver's
// header). Both tables are per class and looked up through the superclass chain of the
// receiver's className(); what a class registers here also answers respondsToSelector.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace Runtime {

using Action = std::function<void(Foundation::Object& target, std::shared_ptr<Foundation::Object> sender)>;
using Method =
    std::function<Foundation::Value(Foundation::Object& target, const Foundation::Array& arguments)>;

void registerAction(std::string_view className, std::string_view name, Action action);
bool respondsToAction(std::string_view className, std::string_view name);
// Empty when the class has no such action.
Action actionNamed(std::string_view className, std::string_view name);
// False (nothing sent) when the target's class has no such action.
bool sendAction(Foundation::Object& target, std::string_view name,
                std::shared_ptr<Foundation::Object> sender);

void registerMethod(std::string_view className, std::string_view selector, Method method);
// Nothing when the receiver's class has no such method; otherwise the method's answer (null
// for a method without one).
std::optional<Foundation::Value> perform(Foundation::Object& target, std::string_view selector,
                                         const Foundation::Array& arguments = {});

template <class T, class F> Action actionOf(F body)
{
    return [body = std::move(body)](Foundation::Object& target, std::shared_ptr<Foundation::Object> sender) {
        if (T* typed = dynamic_cast<T*>(&target))
            body(*typed, std::move(sender));
    };
}

// An action bound to a method of T, registered beside the class (in its own registration),
// one line per action; the method takes the sender or nothing:
//     Runtime::registerAction<QueueCell>("removeButtonClicked:", &QueueCell::removeButtonClicked);
template <class T, class M> void registerAction(std::string_view name, M method)
{
    registerAction(T::staticClassName(), name,
                   actionOf<T>([method](T& target, std::shared_ptr<Foundation::Object> sender) {
                       if constexpr (std::is_invocable_v<M, T&, std::shared_ptr<Foundation::Object>>)
                           std::invoke(method, target, std::move(sender));
                       else
                           std::invoke(method, target);
                   }));
}

template <class T, class F> Method methodOf(F body)
{
    return [body = std::move(body)](Foundation::Object& target, const Foundation::Array& arguments) {
        T* typed = dynamic_cast<T*>(&target);
        if (!typed)
            return Foundation::Value();
        if constexpr (std::is_void_v<std::invoke_result_t<F&, T&, const Foundation::Array&>>) {
            body(*typed, arguments);
            return Foundation::Value();
        } else {
            return Foundation::Value(body(*typed, arguments));
        }
    };
}

} // namespace Runtime
