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
// prototypes' properties and their order) is the same whenever the family is installed, and a
// window name the page took for its own before (a function it declared, a name it deleted) stays
// the page's. A family with too many window names to stand in for one by one (the handler
// properties) defines those with the page, from its row.
//
// A family is given only what it uses. Its constructor takes the ScriptBindings (the wrappers,
// events and definition helpers, and through host() what the bindings ask of the page: its
// document, settings, addresses, console, markup, geometry and timers, ScriptHost) and, when it
// asks the page's frame anything (whether the page is shown, a repaint, leave to play, a scroll,
// the session's history or sessionStorage, requests), the page's FrameCalls as well:
// `Family(ScriptBindings&, FrameCalls&)`, which its row passes to such a constructor alone. No
// family holds the page, its client or its layout: what more a family needs of them is one more
// method of ScriptHost or FrameCalls that asks just that. It never holds the page's objects
// beyond a call.
//
// Adding a family:
//   1. A class deriving from BindingFamily in detail/<Family>.h and <Family>.cpp (added to nothing
//      else: the folder's sources are globbed), made with `(ScriptBindings&)` or
//      `(ScriptBindings&, FrameCalls&)`, whose install() defines its properties. Method
//      and accessor bodies longer than a few lines are named functions, not lambdas, listed in
//      tables at namespace scope (ScriptBindings::MethodOf, AccessorOf, or MemberMethodOf for the
//      family's own member functions) that install() hands to ScriptBindings::methods.
//   2. A row in the table in BindingFamilies.cpp: its name, the window names it defines (each in
//      one row only, every one listed: a name it defines on the window unlisted would appear only
//      once a page reaches the family), the prototypes it adds to, and how it is made. Rows are in
//      the order the families install in when several are reached at once, which is the order
//      their properties enumerate in.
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
