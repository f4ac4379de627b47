#include "platform/webkit/detail/DatasetBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveViews.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <optional>
#include <string>

namespace WebKit {

namespace {

using LiveViews::nameKey;
using LiveViews::owner;

// "fooBar" → "data-foo-bar"; nothing for a name that no attribute can stand for ("foo-bar").
std::optional<std::string> dataAttributeName(std::string_view key)
{
    std::string name = "data-";
    for (size_t i = 0; i < key.size(); ++i) {
        char ch = key[i];
        if (ch == '-' && i + 1 < key.size() && key[i + 1] >= 'a' && key[i + 1] <= 'z')
            return std::nullopt;
        if (ch >= 'A' && ch <= 'Z') {
            name += '-';
            name += char(ch + 32);
        } else {
            name += ch;
        }
    }
    return name;
}

// "data-foo-bar" → "fooBar"; nothing for an attribute that is no data attribute.
std::optional<std::string> dataKey(std::string_view attribute)
{
    if (attribute.substr(0, 5) != "data-")
        return std::nullopt;
    std::string key;
    for (size_t i = 5; i < attribute.size(); ++i) {
        char ch = attribute[i];
        if (ch == '-' && i + 1 < attribute.size() && attribute[i + 1] >= 'a' && attribute[i + 1] <= 'z')
            key += char(attribute[++i] - 32);
        else
            key += ch;
    }
    return key;
}

duk_ret_t get(ScriptBindings& bindings, duk_context* c)
{
    if (auto key = nameKey(c, 1))
        if (auto name = dataAttributeName(*key))
            if (const std::string* value = owner(bindings, c, 0).attributeValue(*name)) {
                ScriptBindings::pushString(c, *value);
                return 1;
            }
    return LiveViews::passThrough(c);
}

duk_ret_t set(ScriptBindings& bindings, duk_context* c)
{
    auto key = nameKey(c, 1);
    if (!key) {
        duk_dup(c, 1);
        duk_dup(c, 2);
        duk_put_prop(c, 0);
    } else if (auto name = dataAttributeName(*key)) {
        owner(bindings, c, 0).setAttribute(*name, ScriptBindings::stringArgument(c, 2));
    } else {
        throw DomError("SyntaxError", "'" + *key + "' is not a valid property name.");
    }
    duk_push_true(c);
    return 1;
}

duk_ret_t deleteProperty(ScriptBindings& bindings, duk_context* c)
{
    if (auto key = nameKey(c, 1))
        if (auto name = dataAttributeName(*key))
            owner(bindings, c, 0).removeAttribute(*name);
    duk_push_true(c);
    return 1;
}

duk_ret_t has(ScriptBindings& bindings, duk_context* c)
{
    auto key = nameKey(c, 1);
    auto name = key ? dataAttributeName(*key) : std::nullopt;
    duk_push_boolean(c, (name && owner(bindings, c, 0).hasAttribute(*name)) || LiveViews::prototypeHas(c));
    return 1;
}

duk_ret_t ownKeys(ScriptBindings& bindings, duk_context* c)
{
    duk_push_array(c);
    duk_uarridx_t count = 0;
    for (const auto& attribute : owner(bindings, c, 0).attributes())
        if (auto key = dataKey(attribute.first)) {
            ScriptBindings::pushString(c, *key);
            duk_put_prop_index(c, -2, count++);
        }
    return LiveViews::mirroredKeys(c);
}

constexpr ScriptBindings::MethodOf<ScriptBindings> DatasetTraps[] = {
    {"get", 3, get}, {"set", 4, set},         {"deleteProperty", 2, deleteProperty},
    {"has", 2, has}, {"ownKeys", 1, ownKeys},
};

} // namespace

void DatasetBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    void* handler = m_bindings.stashObject("datasetHandler");
    m_bindings.methods(m_bindings, DatasetTraps);
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.elementPrototype());
    LiveViews::define(m_bindings, "dataset", HiddenKeys::Dataset, nullptr, handler);
    duk_pop(c);
}

} // namespace WebKit
