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
    // them installs it. The prototypes every page reaches as it is made (the document's, the
    // elements') install their families with the page.
    uint32_t prototypes;
    // Makes the family with what its constructor takes: the bindings, and the frame's calls for a
    // family that asks them.
    std::unique_ptr<BindingFamily> (*make)(ScriptBindings& bindings, FrameCalls& frame);
};

std::span<const BindingFamilyRow> bindingFamilyRows();

} // namespace detail

} // namespace WebKit
