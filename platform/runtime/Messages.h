// Messages sent by name: actions bound by name (nib buttons, toolbar items: a target, an
// action name, a sender) and methods performed by selector text with object arguments
// (performSelector:withObject:withObject: from code that cannot include the receiver's
// header). Both tables are per class and looked up through the superclass chain of the
// receiver's className(); what a class registers here also answers respondsToSelector.
//
// A registered method carries its type encoding, one text per type in the platform's
// notation, return type first, then the receiver "@", the selector ":" and each argument
// ("v@:" is a method without arguments or answer, {"{CGRect=dddd}", "@", ":"} one answering
// a structure). Code that wraps methods at run time reads it to know what a method answers,
// adds methods under new selectors, and exchanges two methods' implementations (each
// selector keeps its own type encoding).
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/runtime/detail/TypedAs.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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

// Without `types`, the method answers an object and takes one object per colon of the selector.
void registerMethod(std::string_view className, std::string_view selector, Method method,
                    std::vector<std::string> types = {});
// The types of the method the receiver's class (or the nearest superclass) has for the
// selector; nothing when there is none.
std::optional<std::vector<std::string>> methodTypeEncoding(std::string_view className,
                                                           std::string_view selector);
// The implementation found as perform finds it; empty when there is none.
Method methodImplementation(std::string_view className, std::string_view selector);
// Adds the method to the class itself; false (nothing changed) when the class already has its
// own method under the selector. An inherited one is overridden.
bool addMethod(std::string_view className, std::string_view selector, Method method,
               std::vector<std::string> types);
// Replaces the implementation of the class's own method for the selector, keeping its types,
// and answers the previous implementation; when the class has no method of its own the
// method is added with `types` and the answer is empty.
Method replaceMethod(std::string_view className, std::string_view selector, Method method,
                     std::vector<std::string> types);
// Exchanges the implementations of the two methods found for `a` and `b` (each where the
// chain of `className` has it); false, nothing changed, unless both exist.
bool exchangeMethodImplementations(std::string_view className, std::string_view a, std::string_view b);
// Nothing when the receiver's class has no such method; otherwise the method's answer (null
// for a method without one).
std::optional<Foundation::Value> perform(Foundation::Object& target, std::string_view selector,
                                         const Foundation::Array& arguments = {});

template <class T, class F> Action actionOf(F body)
{
    return [body = std::move(body)](Foundation::Object& target, std::shared_ptr<Foundation::Object> sender) {
        if (T* typed = detail::typedAs<T>(target))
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
        T* typed = detail::typedAs<T>(target);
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
