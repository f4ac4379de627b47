// Replacing and exchanging methods of the application's classes at run time, for the agent's
// instrumentation and its method profiler.
//
// A method a class routes through a run-time hook point (the request library's start, finish
// and failure, the URL connection's initialisers) is replaced with the typed overload; the
// answer is the implementation it had, which the replacement keeps and runs, and which is put
// back later with the same call. Hook points belong to the class that defines them, so for a
// point the class does not have nothing is added and the answer is empty.
//
// A method performed by selector text (Runtime::registerMethod) is replaced with the untyped
// overload, which keeps the method's type encoding and, when the class has no such method,
// adds the new implementation under the selector and answers empty.
#pragma once

#include "platform/runtime/Hook.h"
#include "platform/runtime/Messages.h"

#include <string_view>

template <class Signature>
typename Runtime::Hook<Signature>::Function
DV_replaceMethodImplementation(std::string_view className, std::string_view selector,
                               typename Runtime::Hook<Signature>::Function implementation)
{
    auto hook = Runtime::hookNamed<Signature>(className, selector);
    if (!hook)
        return {};
    return hook->replace(std::move(implementation));
}

Runtime::Method DV_replaceMethodImplementation(std::string_view className, std::string_view selector,
                                               Runtime::Method implementation);

// Gives the class a method `a` running b's implementation (with b's types); when the class
// already has its own `a`, the two methods' implementations are exchanged instead; otherwise
// `b` takes the implementation and types `a` had (inherited).
void DV_exchangeMethodImplementations(std::string_view className, std::string_view a, std::string_view b);
