// One family of interfaces in a page's script bindings (matchMedia, history, classList, ranges,
// requests, canvases...): a class of its own in a file of its own, which defines the family's
// properties on the window and on the wrappers' prototypes when the page first reaches it.
// ScriptBindings makes and installs the families from one table (BindingFamilies.cpp); each row
// names the family, the window's names it defines and the prototypes it adds to, which are the
// doors through which a page reaches it. Until then the family costs the page nothing but a
// getter for each of its window names: reading or setting one installs the family (the names
// then hold what the family defined, in place), and so does making the first wrapper whose
// prototype chain holds one of its prototypes, or reaching such a prototype through an interface
// object. So what a page's script sees (the names `in` the window, what they hold, the
// prototypes' properties and their order) is the same whenever the family is installed.
//
// A family keeps the ScriptBindings it is made with and reaches the page only through it
// (ScriptBindings::host()); it never holds the page's objects beyond a call.
//
// Adding a family:
//   1. A class deriving from BindingFamily in detail/<Family>.h and <Family>.cpp (added to nothing
//      else: the folder's sources are globbed), whose install() defines its properties. Method
//      and accessor bodies longer than a few lines are named functions, not lambdas, listed in
//      tables at namespace scope (ScriptBindings::MethodOf, AccessorOf, or MemberMethodOf for the
//      family's own member functions) that install() hands to ScriptBindings::methods.
//   2. A row in the table in BindingFamilies.cpp: its name, the window names it defines (each in
//      one row only), the prototypes it adds to, and how it is made. Rows are in the order the
//      families install in when several are reached at once, which is the order their properties
//      enumerate in.
//   3. What the page tells it (viewChanged, historyMoved, wrapperReleased) it takes by overriding
//      the hooks below; what else the page asks of it goes through ScriptBindings::family<T>().
#pragma once

#include <string>

namespace WebKit {

class Node;

class BindingFamily {
public:
    BindingFamily() = default;
    virtual ~BindingFamily() = default;
    BindingFamily(const BindingFamily&) = delete;
    BindingFamily& operator=(const BindingFamily&) = delete;

    // Defines the family's properties, once: the window's names its row lists, and what it adds to
    // the prototypes its row lists. Leaves the stack as it found it.
    virtual void install() = 0;

    // What the page tells every family installed (nothing by default).
    // The view's size, its orientation or its pixel ratio changed.
    virtual void viewChanged() {}
    // The frame moved the page to another of its history entries (its state, "" for none).
    virtual void historyMoved(const std::string& stateJSON) { (void)stateJSON; }
    // A node's wrapper went with the engine's garbage.
    virtual void wrapperReleased(const Node* node) { (void)node; }
};

} // namespace WebKit
