#include "platform/webkit/detail/AttributeBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveViews.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <algorithm>
#include <string>
#include <utility>

namespace WebKit {

namespace {

using LiveViews::indexKey;
using LiveViews::nameKey;

// The Attr `this` is: its element (null when it is none) and its name.
std::pair<Element*, std::string> attrOf(ScriptBindings& bindings, duk_context* c)
{
    duk_push_this(c);
    duk_get_prop_string(c, -1, HiddenKeys::AttrOwner);
    Node* node = bindings.nodeAt(-1);
    duk_get_prop_string(c, -2, HiddenKeys::AttrName);
    std::string name = ScriptBindings::stringArgument(c, -1);
    duk_pop_3(c);
    return {node && node->isElement() ? static_cast<Element*>(node) : nullptr, name};
}

duk_ret_t attrValue(ScriptBindings& bindings, duk_context* c)
{
    auto [element, attribute] = attrOf(bindings, c);
    ScriptBindings::pushString(c, element ? element->attribute(attribute).value_or(std::string()) : "");
    return 1;
}

duk_ret_t setAttrValue(ScriptBindings& bindings, duk_context* c)
{
    auto [element, attribute] = attrOf(bindings, c);
    if (element)
        element->setAttribute(attribute, ScriptBindings::stringArgument(c, 0));
    return 0;
}

constexpr ScriptBindings::AccessorOf<ScriptBindings> AttrAccessors[] = {
    {"value", attrValue, setAttrValue},
    {"nodeValue", attrValue, setAttrValue},
    {"textContent", attrValue, setAttrValue},
};

duk_ret_t removeNamedItem(AttributeBindings& family, duk_context* c)
{
    Element& element = LiveViews::ownerOfThis(family.bindings(), c);
    std::string name = ScriptBindings::stringArgument(c, 0);
    if (!element.hasAttribute(name))
        throw DomError("NotFoundError", "No item with name '" + name + "' was found.");
    element.removeAttribute(name);
    return 0;
}

duk_ret_t attributeKeys(AttributeBindings& family, duk_context* c)
{
    LiveViews::pushIndexes(c, LiveViews::owner(family.bindings(), c, 0).attributes().size());
    return LiveViews::mirroredKeys(c);
}

duk_ret_t attributeItem(AttributeBindings& family, duk_context* c)
{
    const auto& attributes = LiveViews::ownerOfThis(family.bindings(), c).attributes();
    double index = duk_to_number(c, 0);
    if (index < 0 || index >= double(attributes.size())) {
        duk_push_null(c);
        return 1;
    }
    std::string name = attributes[size_t(index)].first;
    duk_push_this(c);
    family.pushAttr(c, -1, name);
    return 1;
}

duk_ret_t namedItem(AttributeBindings& family, duk_context* c)
{
    Element& element = LiveViews::ownerOfThis(family.bindings(), c);
    std::string name = ScriptBindings::stringArgument(c, 0);
    auto it =
        std::find_if(element.attributes().begin(), element.attributes().end(), [&](const auto& attribute) {
            return element.attributeValue(name) == &attribute.second;
        });
    if (it == element.attributes().end()) {
        duk_push_null(c);
        return 1;
    }
    std::string kept = it->first;
    duk_push_this(c);
    family.pushAttr(c, -1, kept);
    return 1;
}

// The proxy's get trap: the Attrs by index and by name, and `length`.
duk_ret_t attributeGet(AttributeBindings& family, duk_context* c)
{
    const auto& attributes = LiveViews::owner(family.bindings(), c, 0).attributes();
    if (auto index = indexKey(c, 1)) {
        if (*index < attributes.size()) {
            std::string name = attributes[*index].first;
            family.pushAttr(c, 0, name);
        } else {
            duk_push_undefined(c);
        }
        return 1;
    }
    auto key = nameKey(c, 1);
    if (key == "length") {
        duk_push_number(c, double(attributes.size()));
        return 1;
    }
    if (key && !LiveViews::prototypeHas(c) && LiveViews::owner(family.bindings(), c, 0).hasAttribute(*key)) {
        family.pushAttr(c, 0, *key);
        return 1;
    }
    return LiveViews::passThrough(c);
}

constexpr ScriptBindings::MethodOf<AttributeBindings> MapMethods[] = {
    {"item", 1, attributeItem},
    {"getNamedItem", 1, namedItem},
    {"removeNamedItem", 1, removeNamedItem},
};

constexpr ScriptBindings::MethodOf<AttributeBindings> MapTraps[] = {
    {"get", 3, attributeGet},
    {"ownKeys", 1, attributeKeys},
};

} // namespace

void AttributeBindings::pushAttr(duk_context* c, duk_idx_t holder, const std::string& name)
{
    holder = duk_normalize_index(c, holder);
    duk_push_object(c);
    duk_push_heapptr(c, m_attrPrototype);
    duk_set_prototype(c, -2);
    duk_get_prop_string(c, holder, HiddenKeys::ViewOwner);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, HiddenKeys::AttrOwner);
    duk_put_prop_string(c, -2, "ownerElement");
    ScriptBindings::pushString(c, name);
    duk_put_prop_string(c, -2, HiddenKeys::AttrName);
    for (const char* key : {"name", "nodeName", "localName"}) {
        ScriptBindings::pushString(c, name);
        duk_put_prop_string(c, -2, key);
    }
    duk_push_true(c);
    duk_put_prop_string(c, -2, "specified");
    duk_push_int(c, 2);
    duk_put_prop_string(c, -2, "nodeType");
    duk_push_null(c);
    duk_put_prop_string(c, -2, "namespaceURI");
}

void AttributeBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    // Attr: an attribute by its owner and name; its value is read and written live.
    m_attrPrototype = m_bindings.stashObject("attrProto");
    m_bindings.accessors(m_bindings, AttrAccessors);
    duk_pop(c);
    void* methods = m_bindings.stashObject("attributeMapMethods");
    m_bindings.methods(*this, MapMethods);
    duk_pop(c);
    void* handler = m_bindings.stashObject("attributeMapHandler");
    m_bindings.methods(*this, MapTraps);
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.elementPrototype());
    LiveViews::define(m_bindings, "attributes", HiddenKeys::Attributes, methods, handler);
    duk_pop(c);
}

} // namespace WebKit
