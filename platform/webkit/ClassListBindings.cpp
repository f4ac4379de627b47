#include "platform/webkit/detail/ClassListBindings.h"

#include "platform/webkit/Element.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/LiveViews.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace WebKit {

namespace {

using LiveViews::indexKey;
using LiveViews::nameKey;
using LiveViews::owner;
using LiveViews::ownerOfThis;
using Method = ScriptBindings::MethodOf<ScriptBindings>;

constexpr const char* Whitespace = " \t\r\n\f";

std::vector<std::string> tokensOf(std::string_view text)
{
    std::vector<std::string> tokens;
    size_t at = 0;
    while ((at = text.find_first_not_of(Whitespace, at)) != std::string_view::npos) {
        size_t end = std::min(text.find_first_of(Whitespace, at), text.size());
        std::string token(text.substr(at, end - at));
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end())
            tokens.push_back(std::move(token));
        at = end;
    }
    return tokens;
}

std::vector<std::string> classTokens(const Element& element)
{
    const std::string* value = element.attributeValue("class");
    return value ? tokensOf(*value) : std::vector<std::string>{};
}

// The class attribute after a change of its tokens: the tokens once each, in order, joined by
// a space (not made when there was none and nothing is in it).
void setClassTokens(Element& element, const std::vector<std::string>& tokens)
{
    if (tokens.empty() && !element.hasAttribute("class"))
        return;
    std::string value;
    for (const std::string& token : tokens)
        value.append(value.empty() ? "" : " ").append(token);
    element.setAttribute("class", std::move(value));
}

std::string checkedToken(duk_context* c, duk_idx_t index)
{
    std::string token = ScriptBindings::stringArgument(c, index);
    if (token.empty())
        throw DomError("SyntaxError", "The token provided must not be empty.");
    if (token.find_first_of(Whitespace) != std::string::npos)
        throw DomError("InvalidCharacterError", "The token provided ('" + token +
                                                    "') contains HTML space characters, which are not "
                                                    "valid in tokens.");
    return token;
}

// The arguments as tokens, each checked.
std::vector<std::string> checkedTokens(duk_context* c)
{
    std::vector<std::string> tokens;
    for (duk_idx_t i = 0, count = duk_get_top(c); i < count; ++i)
        tokens.push_back(checkedToken(c, i));
    return tokens;
}

duk_ret_t item(ScriptBindings& bindings, duk_context* c)
{
    auto tokens = classTokens(ownerOfThis(bindings, c));
    double index = duk_to_number(c, 0);
    if (index >= 0 && index < double(tokens.size()))
        ScriptBindings::pushString(c, tokens[size_t(index)]);
    else
        duk_push_null(c);
    return 1;
}

duk_ret_t contains(ScriptBindings& bindings, duk_context* c)
{
    auto tokens = classTokens(ownerOfThis(bindings, c));
    std::string token = ScriptBindings::stringArgument(c, 0);
    duk_push_boolean(c, std::find(tokens.begin(), tokens.end(), token) != tokens.end());
    return 1;
}

duk_ret_t add(ScriptBindings& bindings, duk_context* c)
{
    Element& element = ownerOfThis(bindings, c);
    std::vector<std::string> added = checkedTokens(c);
    auto tokens = classTokens(element);
    for (std::string& token : added)
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end())
            tokens.push_back(std::move(token));
    setClassTokens(element, tokens);
    return 0;
}

duk_ret_t remove(ScriptBindings& bindings, duk_context* c)
{
    Element& element = ownerOfThis(bindings, c);
    std::vector<std::string> removed = checkedTokens(c);
    auto tokens = classTokens(element);
    std::erase_if(tokens, [&](const std::string& token) {
        return std::find(removed.begin(), removed.end(), token) != removed.end();
    });
    setClassTokens(element, tokens);
    return 0;
}

duk_ret_t toggle(ScriptBindings& bindings, duk_context* c)
{
    Element& element = ownerOfThis(bindings, c);
    std::string token = checkedToken(c, 0);
    auto tokens = classTokens(element);
    auto at = std::find(tokens.begin(), tokens.end(), token);
    bool present = at != tokens.end();
    bool wanted = duk_is_undefined(c, 1) ? !present : bool(duk_to_boolean(c, 1));
    if (present && !wanted)
        tokens.erase(at);
    else if (!present && wanted)
        tokens.push_back(token);
    if (present != wanted)
        setClassTokens(element, tokens);
    duk_push_boolean(c, wanted);
    return 1;
}

duk_ret_t replace(ScriptBindings& bindings, duk_context* c)
{
    Element& element = ownerOfThis(bindings, c);
    std::string old = checkedToken(c, 0), replacement = checkedToken(c, 1);
    auto tokens = classTokens(element);
    auto at = std::find(tokens.begin(), tokens.end(), old);
    if (at == tokens.end()) {
        duk_push_false(c);
        return 1;
    }
    *at = replacement;
    std::vector<std::string> once; // the replacement may have been there already
    for (std::string& token : tokens)
        if (std::find(once.begin(), once.end(), token) == once.end())
            once.push_back(std::move(token));
    setClassTokens(element, once);
    duk_push_true(c);
    return 1;
}

duk_ret_t toString(ScriptBindings& bindings, duk_context* c)
{
    ScriptBindings::pushString(c, ownerOfThis(bindings, c).attribute("class").value_or(std::string()));
    return 1;
}

// forEach(callback, thisArg): each token with its index and the list.
duk_ret_t forEach(ScriptBindings& bindings, duk_context* c)
{
    auto tokens = classTokens(ownerOfThis(bindings, c));
    if (!duk_is_callable(c, 0))
        throw DomError("TypeError", "forEach needs a function");
    for (size_t i = 0; i < tokens.size(); ++i) {
        duk_dup(c, 0);
        duk_dup(c, 1);
        ScriptBindings::pushString(c, tokens[i]);
        duk_push_number(c, double(i));
        duk_push_this(c);
        duk_call_method(c, 3);
        duk_pop(c);
    }
    return 0;
}

constexpr Method TokenListMethods[] = {
    {"item", 1, item},         {"contains", 1, contains},
    {"add", DUK_VARARGS, add}, {"remove", DUK_VARARGS, remove},
    {"toggle", 2, toggle},     {"replace", 2, replace},
    {"toString", 0, toString}, {"forEach", 2, forEach},
};

// The proxy's traps: the tokens by index, `length` and `value` (which script may set).
duk_ret_t get(ScriptBindings& bindings, duk_context* c)
{
    if (auto index = indexKey(c, 1)) {
        auto tokens = classTokens(owner(bindings, c, 0));
        if (*index < tokens.size())
            ScriptBindings::pushString(c, tokens[*index]);
        else
            duk_push_undefined(c);
        return 1;
    }
    auto key = nameKey(c, 1);
    if (key == "length") {
        duk_push_number(c, double(classTokens(owner(bindings, c, 0)).size()));
        return 1;
    }
    if (key == "value") {
        ScriptBindings::pushString(c, owner(bindings, c, 0).attribute("class").value_or(std::string()));
        return 1;
    }
    return LiveViews::passThrough(c);
}

duk_ret_t set(ScriptBindings& bindings, duk_context* c)
{
    if (nameKey(c, 1) == "value")
        owner(bindings, c, 0).setAttribute("class", ScriptBindings::stringArgument(c, 2));
    duk_push_true(c);
    return 1;
}

duk_ret_t has(ScriptBindings& bindings, duk_context* c)
{
    if (auto index = indexKey(c, 1)) {
        duk_push_boolean(c, *index < classTokens(owner(bindings, c, 0)).size());
        return 1;
    }
    auto key = nameKey(c, 1);
    duk_push_boolean(c, key == "length" || key == "value" || LiveViews::prototypeHas(c));
    return 1;
}

duk_ret_t ownKeys(ScriptBindings& bindings, duk_context* c)
{
    LiveViews::pushIndexes(c, classTokens(owner(bindings, c, 0)).size());
    return LiveViews::mirroredKeys(c);
}

constexpr Method TokenListTraps[] = {
    {"get", 3, get},
    {"set", 4, set},
    {"has", 2, has},
    {"ownKeys", 1, ownKeys},
};

} // namespace

void ClassListBindings::install()
{
    duk_context* c = m_bindings.heap().context();
    void* methods = m_bindings.stashObject("tokenListMethods");
    m_bindings.methods(m_bindings, TokenListMethods);
    duk_pop(c);
    void* handler = m_bindings.stashObject("tokenListHandler");
    m_bindings.methods(m_bindings, TokenListTraps);
    duk_pop(c);
    duk_push_heapptr(c, m_bindings.elementPrototype());
    LiveViews::define(m_bindings, "classList", HiddenKeys::ClassList, methods, handler);
    duk_pop(c);
}

} // namespace WebKit
