#include "platform/webkit/detail/LiveViews.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <vector>

namespace WebKit::LiveViews {

void define(ScriptBindings& bindings, const char* name, const char* key, void* methods, void* handler)
{
    bindings.accessor(-1, name, [&bindings, key, methods, handler](duk_context* c) {
        bindings.thisElement(c);
        duk_push_this(c);
        if (duk_get_prop_string(c, -1, key))
            return duk_ret_t(1);
        duk_pop(c);
        if (methods) {
            duk_push_bare_object(c);
            duk_push_heapptr(c, methods);
            duk_set_prototype(c, -2);
        } else {
            duk_push_object(c);
        }
        duk_dup(c, -2);
        duk_put_prop_string(c, -2, HiddenKeys::ViewOwner);
        duk_push_heapptr(c, handler);
        duk_push_proxy(c, 0);
        duk_dup(c, -1);
        duk_put_prop_string(c, -3, key);
        return duk_ret_t(1);
    });
}

Element& owner(ScriptBindings& bindings, duk_context* c, duk_idx_t holder)
{
    return bindings.elementUnder(c, holder, HiddenKeys::ViewOwner);
}

Element& ownerOfThis(ScriptBindings& bindings, duk_context* c)
{
    duk_push_this(c);
    Element& element = owner(bindings, c, -1);
    duk_pop(c);
    return element;
}

std::optional<size_t> indexKey(duk_context* c, duk_idx_t key)
{
    if (duk_is_number(c, key)) {
        double number = duk_get_number(c, key);
        return number >= 0 && number == double(size_t(number)) ? std::optional<size_t>(size_t(number))
                                                               : std::nullopt;
    }
    if (!duk_is_string(c, key) || duk_is_symbol(c, key))
        return std::nullopt;
    std::string text = ScriptBindings::stringArgument(c, key);
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    return size_t(std::stoul(text));
}

std::optional<std::string> nameKey(duk_context* c, duk_idx_t key)
{
    if (!duk_is_string(c, key) || duk_is_symbol(c, key))
        return std::nullopt;
    return ScriptBindings::stringArgument(c, key);
}

duk_ret_t passThrough(duk_context* c)
{
    duk_get_prototype(c, 0);
    if (duk_is_undefined(c, -1))
        return 1;
    duk_dup(c, 1);
    duk_get_prop(c, -2);
    return 1;
}

bool prototypeHas(duk_context* c)
{
    duk_get_prototype(c, 0);
    bool has = !duk_is_undefined(c, -1) && (duk_dup(c, 1), duk_has_prop(c, -2));
    duk_pop(c);
    return has;
}

void pushIndexes(duk_context* c, size_t count)
{
    duk_push_array(c);
    for (size_t i = 0; i < count; ++i) {
        ScriptBindings::pushString(c, std::to_string(i));
        duk_put_prop_index(c, -2, duk_uarridx_t(i));
    }
}

duk_ret_t mirroredKeys(duk_context* c)
{
    duk_idx_t keys = duk_get_top_index(c);
    std::vector<std::string> stale;
    duk_enum(c, 0, DUK_ENUM_OWN_PROPERTIES_ONLY);
    while (duk_next(c, -1, 0)) {
        stale.push_back(ScriptBindings::stringArgument(c, -1));
        duk_pop(c);
    }
    duk_pop(c);
    for (const std::string& key : stale)
        duk_del_prop_lstring(c, 0, key.data(), key.size());
    for (duk_uarridx_t i = 0, count = duk_get_length(c, keys); i < count; ++i) {
        duk_get_prop_index(c, keys, i);
        duk_push_true(c);
        duk_put_prop(c, 0);
    }
    return 1;
}

} // namespace WebKit::LiveViews
