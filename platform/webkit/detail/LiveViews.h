// Live views of an element in the page's script bindings (classList, dataset, attributes): each
// is a proxy over a holder of the element's wrapper (HiddenKeys::ViewOwner), made on first use and
// kept on the wrapper, so it reads and writes the element itself: what script changes through one
// is what every other way of reading the element sees, and the other way round. What the views'
// families share: the view's property on the element's prototype, and the pieces of their traps.
#pragma once

#include "duktape.h"

#include <cstddef>
#include <optional>
#include <string>

namespace WebKit {

class Element;
class ScriptBindings;

namespace LiveViews {

// Defines the view `name` on the object on top of the stack (the elements' prototype): made on
// first use with `methods` as its holder's prototype (null: a plain object's) and `handler` as its
// proxy's handler, and kept on the wrapper under `key`, so it is the same object every time.
void define(ScriptBindings& bindings, const char* name, const char* key, void* methods, void* handler);
// The element a view stands for: its holder's (the trap's target, or `this` of a method, whose
// hidden key reads through the proxy to the holder); a TypeError for anything else.
Element& owner(ScriptBindings& bindings, duk_context* c, duk_idx_t holder);
Element& ownerOfThis(ScriptBindings& bindings, duk_context* c);

// A property key of a trap that names an index ("0", "12"), or nothing.
std::optional<size_t> indexKey(duk_context* c, duk_idx_t key);
// A string key (not a symbol) of a trap, or nothing.
std::optional<std::string> nameKey(duk_context* c, duk_idx_t key);
// The trap's answer when the view has nothing of its own for the key: the holder's prototype's
// property (its methods; Object.prototype's for dataset).
duk_ret_t passThrough(duk_context* c);
// Whether the holder's prototype has the trap's key.
bool prototypeHas(duk_context* c);
// Pushes the indexes below `count` as an array of strings, for an ownKeys trap.
void pushIndexes(duk_context* c, size_t count);
// The ownKeys trap's answer, the array on top of the stack, mirrored on the holder (the trap's
// target) as its only enumerable properties: the engine lists a proxy's keys (Object.keys,
// for-in) only as far as its target has them, enumerable. The traps never read them.
duk_ret_t mirroredKeys(duk_context* c);

} // namespace LiveViews

} // namespace WebKit
