// The table of the families of interfaces in a page's script bindings (BindingFamily), from which
// ScriptBindings makes and installs them: one row a family, in the order they install in.
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include <cstdint>
#include <memory>
#include <span>
#include <typeinfo>

namespace WebKit {

class FrameCalls;
class ScriptBindings;

namespace detail {

struct BindingFamilyRow {
    // The family's class (ScriptBindings::family<T>() finds its row by it).
    const std::type_info* type;
    // The window's names the family defines, separated by spaces, in the order it defines them; a
    // name the family defines as not enumerable is written with a '-' before it. Each name stands
    // in one row only.
    const char* windowNames;
    // The prototypes it adds to (bits of ScriptBindings::Prototype): the first wrapper on one of
    // them installs it, and so does reaching a prototype through an interface object or the
    // window's `document`.
    uint32_t prototypes;
    // Makes the family with what its constructor takes: the bindings, and the frame's calls for a
    // family that asks them.
    std::unique_ptr<BindingFamily> (*make)(ScriptBindings& bindings, FrameCalls& frame);
    // What the family defines on the window with the page, at its place among the window's
    // names, where those are too many to stand in for one by one (none for most).
    void (*defineOnWindow)(ScriptBindings& bindings) = nullptr;
};

std::span<const BindingFamilyRow> bindingFamilyRows();

} // namespace detail

} // namespace WebKit
