#include "platform/webkit/detail/LiveCollections.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveViews.h"
#include "platform/webkit/detail/ScriptBindings.h"

namespace WebKit::LiveCollections {

namespace {

const Kind& kindAt(duk_context* c, duk_idx_t holder)
{
    duk_get_prop_string(c, holder, HiddenKeys::CollectionKind);
    const auto* kind = static_cast<const Kind*>(duk_get_pointer(c, -1));
    duk_pop(c);
    if (!kind)
        throw DomError("TypeError", "Illegal invocation");
    return *kind;
}

} // namespace

std::vector<Element*> members(const Node& root, const Kind& kind)
{
    std::vector<Element*> found;
    root.forEachInclusive([&](Node& node) {
        if (&node != &root && node.isElement() && kind.holds(root, static_cast<Element&>(node)))
            found.push_back(static_cast<Element*>(&node));
        return true;
    });
    return found;
}

std::vector<Element*> named(const std::vector<Element*>& members, std::string_view name)
{
    std::vector<Element*> found;
    if (name.empty())
        return found;
    for (Element* element : members) {
        const std::string* id = element->attributeValue("id");
        const std::string* own = element->isHtml() ? element->attributeValue("name") : nullptr;
        if ((id && *id == name) || (own && *own == name))
            found.push_back(element);
    }
    return found;
}

void define(ScriptBindings& bindings, const char* name, const Kind& kind, void* methods, void* handler)
{
    bindings.accessor(-1, name, [&bindings, &kind, methods, handler](duk_context* c) {
        bindings.thisNode(c);
        duk_push_this(c);
        if (duk_get_prop_string(c, -1, kind.key))
            return duk_ret_t(1);
        duk_pop(c);
        duk_push_bare_object(c);
        duk_push_heapptr(c, methods);
        duk_set_prototype(c, -2);
        duk_dup(c, -2);
        duk_put_prop_string(c, -2, HiddenKeys::ViewOwner);
        duk_push_pointer(c, const_cast<Kind*>(&kind));
        duk_put_prop_string(c, -2, HiddenKeys::CollectionKind);
        duk_push_heapptr(c, handler);
        duk_push_proxy(c, 0);
        duk_dup(c, -1);
        duk_put_prop_string(c, -3, kind.key);
        return duk_ret_t(1);
    });
}

const Node& root(ScriptBindings& bindings, duk_context* c, duk_idx_t holder)
{
    duk_get_prop_string(c, holder, HiddenKeys::ViewOwner);
    Node* node = bindings.nodeAt(-1);
    duk_pop(c);
    if (!node)
        throw DomError("TypeError", "Illegal invocation");
    return *node;
}

std::vector<Element*> membersAt(ScriptBindings& bindings, duk_context* c, duk_idx_t holder)
{
    return members(root(bindings, c, holder), kindAt(c, holder));
}

std::vector<Element*> membersOfThis(ScriptBindings& bindings, duk_context* c)
{
    duk_push_this(c);
    auto found = membersAt(bindings, c, -1);
    duk_pop(c);
    return found;
}

duk_ret_t get(ScriptBindings& bindings, duk_context* c, PushNamed pushNamed)
{
    if (auto index = LiveViews::indexKey(c, 1)) {
        auto found = membersAt(bindings, c, 0);
        if (*index < found.size())
            bindings.pushNode(found[*index]);
        else
            duk_push_undefined(c);
        return 1;
    }
    auto key = LiveViews::nameKey(c, 1);
    if (key == "length") {
        duk_push_number(c, double(membersAt(bindings, c, 0).size()));
        return 1;
    }
    // The prototype's methods come before the elements' names, as in browsers.
    if (key && !LiveViews::prototypeHas(c)) {
        auto found = named(membersAt(bindings, c, 0), *key);
        if (!found.empty()) {
            pushNamed(bindings, c, found);
            return 1;
        }
    }
    return LiveViews::passThrough(c);
}

duk_ret_t has(ScriptBindings& bindings, duk_context* c)
{
    bool found = false;
    if (auto index = LiveViews::indexKey(c, 1))
        found = *index < membersAt(bindings, c, 0).size();
    else if (auto key = LiveViews::nameKey(c, 1))
        found =
            *key == "length" || LiveViews::prototypeHas(c) || !named(membersAt(bindings, c, 0), *key).empty();
    else
        found = LiveViews::prototypeHas(c);
    duk_push_boolean(c, found);
    return 1;
}

duk_ret_t ownKeys(ScriptBindings& bindings, duk_context* c)
{
    LiveViews::pushIndexes(c, membersAt(bindings, c, 0).size());
    return LiveViews::mirroredKeys(c);
}

duk_ret_t item(ScriptBindings& bindings, duk_context* c)
{
    auto found = membersOfThis(bindings, c);
    double index = duk_to_number(c, 0);
    if (index >= 0 && index < double(found.size()))
        bindings.pushNode(found[size_t(index)]);
    else
        duk_push_null(c);
    return 1;
}

duk_ret_t namedItem(ScriptBindings& bindings, duk_context* c, PushNamed pushNamed)
{
    auto found = named(membersOfThis(bindings, c), ScriptBindings::stringArgument(c, 0));
    if (found.empty())
        duk_push_null(c);
    else
        pushNamed(bindings, c, found);
    return 1;
}

} // namespace WebKit::LiveCollections
