// Live collections of elements in the page's script bindings (document.images, links, forms and
// scripts; a form's and a fieldset's elements): each is a proxy over a holder of its root's
// wrapper (HiddenKeys::ViewOwner) and of its kind, made on first use and kept on the root's
// wrapper, so it is the same object every time; its traps list the root's elements of its kind
// afresh at each read, so it holds what the tree holds now. It answers its elements by index and
// by name (an id, or a name attribute), and `length`; what else is read of it comes from its
// holder's prototype (item, namedItem). What the collections' families share.
#pragma once

#include "duktape.h"

#include <string_view>
#include <vector>

namespace WebKit {

class Element;
class Node;
class ScriptBindings;

namespace LiveCollections {

struct Kind {
    // Where the root's wrapper keeps its collection (a HiddenKeys name).
    const char* key;
    // Whether the collection of `root` holds `element`, which lies under it.
    bool (*holds)(const Node& root, const Element& element);
};

// The elements under `root` (not itself) the collection holds, in tree order.
std::vector<Element*> members(const Node& root, const Kind& kind);
// Those of them `name` names: by their id, or by their name attribute.
std::vector<Element*> named(const std::vector<Element*>& members, std::string_view name);
// Defines the accessor `name` on the object on top of the stack (a prototype of wrappers), which
// gives the root's collection of `kind`: made on first use with `methods` as its holder's
// prototype and `handler` as its proxy's handler.
void define(ScriptBindings& bindings, const char* name, const Kind& kind, void* methods, void* handler);

// What the traps and methods read: the collection's root and its elements (of the trap's target
// at `holder`, or of `this`).
const Node& root(ScriptBindings& bindings, duk_context* c, duk_idx_t holder);
std::vector<Element*> membersAt(ScriptBindings& bindings, duk_context* c, duk_idx_t holder);
std::vector<Element*> membersOfThis(ScriptBindings& bindings, duk_context* c);

// The traps, for a collection whose elements `pushNamed` pushes by a name that names some (its
// first, or a list of them all).
using PushNamed = void (*)(ScriptBindings& bindings, duk_context* c, const std::vector<Element*>& named);
duk_ret_t get(ScriptBindings& bindings, duk_context* c, PushNamed pushNamed);
duk_ret_t has(ScriptBindings& bindings, duk_context* c);
duk_ret_t ownKeys(ScriptBindings& bindings, duk_context* c);
// item(index) and namedItem(name) of `this`, which answer null for nothing.
duk_ret_t item(ScriptBindings& bindings, duk_context* c);
duk_ret_t namedItem(ScriptBindings& bindings, duk_context* c, PushNamed pushNamed);

} // namespace LiveCollections

} // namespace WebKit
