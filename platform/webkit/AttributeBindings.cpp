// Live views of an element's attributes in the page's script bindings: `classList` (the class
// attribute as a token list), `dataset` (the data-* attributes by their camelCase names) and
// `attributes` (every attribute by index and by name, as Attr objects with name and value).
// Each is a proxy over a holder of the element's wrapper, made on first use and kept on the
// wrapper, so it reads and writes the attributes themselves: what script changes through one is
// what every other way of reading the element sees, and the other way round.
#include "platform/webkit/Element.h"
#include "platform/webkit/detail/ScriptBindings.h"

#include <algorithm>
#include <optional>

namespace WebKit {

namespace {

constexpr const char* HolderOwnerKey = DUK_HIDDEN_SYMBOL("viewOwner");
constexpr const char* AttrOwnerKey = DUK_HIDDEN_SYMBOL("attrOwner");
constexpr const char* AttrNameKey = DUK_HIDDEN_SYMBOL("attrName");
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

// A property key of a trap that names an index ("0", "12"), or nothing.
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

// A string key (not a symbol) of a trap, or nothing.
std::optional<std::string> nameKey(duk_context* c, duk_idx_t key)
{
    if (!duk_is_string(c, key) || duk_is_symbol(c, key))
        return std::nullopt;
    return ScriptBindings::stringArgument(c, key);
}

// The trap's answer when the view has nothing of its own for the key: the holder's prototype's
// property (its methods; Object.prototype's for dataset).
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

// The ownKeys trap's answer, the array on top of the stack, mirrored on the holder (the trap's
// target) as its only enumerable properties: the engine lists a proxy's keys (Object.keys,
// for-in) only as far as its target has them, enumerable. The traps never read them.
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

} // namespace

void ScriptBindings::installAttributes()
{
    duk_context* c = m_context;
    // The element a view stands for: its holder's (the trap's target, or `this` of a method,
    // whose hidden key reads through the proxy to the holder).
    auto owner = [this](duk_context* c, duk_idx_t holder) -> Element& {
        duk_get_prop_string(c, holder, HolderOwnerKey);
        Node* node = nodeAt(-1);
        duk_pop(c);
        if (!node || !node->isElement())
            duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "Illegal invocation");
        return static_cast<Element&>(*node);
    };
    auto ofThis = [owner](duk_context* c) -> Element& {
        duk_push_this(c);
        Element& element = owner(c, -1);
        duk_pop(c);
        return element;
    };
    // Makes an object in the stash under `name` and defines on it what `define` defines.
    auto stashed = [c](const char* name, const std::function<void()>& define) {
        duk_push_heap_stash(c);
        duk_push_object(c);
        void* object = duk_get_heapptr(c, -1);
        define();
        duk_put_prop_string(c, -2, name);
        duk_pop(c);
        return object;
    };

    void* tokenMethods = stashed("tokenListMethods", [&] {
        methods({
            {"item", 1,
             [ofThis](duk_context* c) {
                 auto tokens = classTokens(ofThis(c));
                 double index = duk_to_number(c, 0);
                 if (index >= 0 && index < double(tokens.size()))
                     pushString(c, tokens[size_t(index)]);
                 else
                     duk_push_null(c);
                 return duk_ret_t(1);
             }},
            {"contains", 1,
             [ofThis](duk_context* c) {
                 auto tokens = classTokens(ofThis(c));
                 std::string token = stringArgument(c, 0);
                 duk_push_boolean(c, std::find(tokens.begin(), tokens.end(), token) != tokens.end());
                 return duk_ret_t(1);
             }},
            {"add", DUK_VARARGS,
             [ofThis](duk_context* c) {
                 Element& element = ofThis(c);
                 std::vector<std::string> added;
                 for (duk_idx_t i = 0, count = duk_get_top(c); i < count; ++i)
                     added.push_back(checkedToken(c, i));
                 auto tokens = classTokens(element);
                 for (std::string& token : added)
                     if (std::find(tokens.begin(), tokens.end(), token) == tokens.end())
                         tokens.push_back(std::move(token));
                 setClassTokens(element, tokens);
                 return duk_ret_t(0);
             }},
            {"remove", DUK_VARARGS,
             [ofThis](duk_context* c) {
                 Element& element = ofThis(c);
                 std::vector<std::string> removed;
                 for (duk_idx_t i = 0, count = duk_get_top(c); i < count; ++i)
                     removed.push_back(checkedToken(c, i));
                 auto tokens = classTokens(element);
                 std::erase_if(tokens, [&](const std::string& token) {
                     return std::find(removed.begin(), removed.end(), token) != removed.end();
                 });
                 setClassTokens(element, tokens);
                 return duk_ret_t(0);
             }},
            {"toggle", 2,
             [ofThis](duk_context* c) {
                 Element& element = ofThis(c);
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
                 return duk_ret_t(1);
             }},
            {"replace", 2,
             [ofThis](duk_context* c) {
                 Element& element = ofThis(c);
                 std::string old = checkedToken(c, 0), replacement = checkedToken(c, 1);
                 auto tokens = classTokens(element);
                 auto at = std::find(tokens.begin(), tokens.end(), old);
                 if (at == tokens.end()) {
                     duk_push_false(c);
                     return duk_ret_t(1);
                 }
                 *at = replacement;
                 std::vector<std::string> once; // the replacement may have been there already
                 for (std::string& token : tokens)
                     if (std::find(once.begin(), once.end(), token) == once.end())
                         once.push_back(std::move(token));
                 setClassTokens(element, once);
                 duk_push_true(c);
                 return duk_ret_t(1);
             }},
            {"toString", 0,
             [ofThis](duk_context* c) {
                 pushString(c, ofThis(c).attribute("class").value_or(std::string()));
                 return duk_ret_t(1);
             }},
            // forEach(callback, thisArg): each token with its index and the list.
            {"forEach", 2,
             [ofThis](duk_context* c) {
                 auto tokens = classTokens(ofThis(c));
                 if (!duk_is_callable(c, 0))
                     duk_error_raw(c, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "forEach needs a function");
                 for (size_t i = 0; i < tokens.size(); ++i) {
                     duk_dup(c, 0);
                     duk_dup(c, 1);
                     pushString(c, tokens[i]);
                     duk_push_number(c, double(i));
                     duk_push_this(c);
                     duk_call_method(c, 3);
                     duk_pop(c);
                 }
                 return duk_ret_t(0);
             }},
        });
    });

    void* tokenHandler = stashed("tokenListHandler", [&] {
        methods({
            {"get", 3,
             [owner](duk_context* c) {
                 if (auto index = indexKey(c, 1)) {
                     auto tokens = classTokens(owner(c, 0));
                     if (*index < tokens.size())
                         pushString(c, tokens[*index]);
                     else
                         duk_push_undefined(c);
                     return duk_ret_t(1);
                 }
                 auto key = nameKey(c, 1);
                 if (key == "length") {
                     duk_push_number(c, double(classTokens(owner(c, 0)).size()));
                     return duk_ret_t(1);
                 }
                 if (key == "value") {
                     pushString(c, owner(c, 0).attribute("class").value_or(std::string()));
                     return duk_ret_t(1);
                 }
                 return passThrough(c);
             }},
            {"set", 4,
             [owner](duk_context* c) {
                 if (nameKey(c, 1) == "value")
                     owner(c, 0).setAttribute("class", stringArgument(c, 2));
                 duk_push_true(c);
                 return duk_ret_t(1);
             }},
            {"has", 2,
             [owner](duk_context* c) {
                 if (auto index = indexKey(c, 1)) {
                     duk_push_boolean(c, *index < classTokens(owner(c, 0)).size());
                     return duk_ret_t(1);
                 }
                 auto key = nameKey(c, 1);
                 duk_push_boolean(c, key == "length" || key == "value" || prototypeHas(c));
                 return duk_ret_t(1);
             }},
            {"ownKeys", 1,
             [owner](duk_context* c) {
                 size_t count = classTokens(owner(c, 0)).size();
                 duk_push_array(c);
                 for (size_t i = 0; i < count; ++i) {
                     pushString(c, std::to_string(i));
                     duk_put_prop_index(c, -2, duk_uarridx_t(i));
                 }
                 return mirroredKeys(c);
             }},
        });
    });

    void* datasetHandler = stashed("datasetHandler", [&] {
        methods({
            {"get", 3,
             [owner](duk_context* c) {
                 if (auto key = nameKey(c, 1))
                     if (auto name = dataAttributeName(*key))
                         if (const std::string* value = owner(c, 0).attributeValue(*name)) {
                             pushString(c, *value);
                             return duk_ret_t(1);
                         }
                 return passThrough(c);
             }},
            {"set", 4,
             [owner](duk_context* c) {
                 auto key = nameKey(c, 1);
                 if (!key) {
                     duk_dup(c, 1);
                     duk_dup(c, 2);
                     duk_put_prop(c, 0);
                 } else if (auto name = dataAttributeName(*key)) {
                     owner(c, 0).setAttribute(*name, stringArgument(c, 2));
                 } else {
                     throw DomError("SyntaxError", "'" + *key + "' is not a valid property name.");
                 }
                 duk_push_true(c);
                 return duk_ret_t(1);
             }},
            {"deleteProperty", 2,
             [owner](duk_context* c) {
                 if (auto key = nameKey(c, 1))
                     if (auto name = dataAttributeName(*key))
                         owner(c, 0).removeAttribute(*name);
                 duk_push_true(c);
                 return duk_ret_t(1);
             }},
            {"has", 2,
             [owner](duk_context* c) {
                 auto key = nameKey(c, 1);
                 auto name = key ? dataAttributeName(*key) : std::nullopt;
                 duk_push_boolean(c, (name && owner(c, 0).hasAttribute(*name)) || prototypeHas(c));
                 return duk_ret_t(1);
             }},
            {"ownKeys", 1,
             [owner](duk_context* c) {
                 duk_push_array(c);
                 duk_uarridx_t count = 0;
                 for (const auto& attribute : owner(c, 0).attributes())
                     if (auto key = dataKey(attribute.first)) {
                         pushString(c, *key);
                         duk_put_prop_index(c, -2, count++);
                     }
                 return mirroredKeys(c);
             }},
        });
    });

    // Attr: an attribute by its owner and name; its value is read and written live.
    void* attrProto = stashed("attrProto", [&] {
        auto attrOf = [this](duk_context* c) -> std::pair<Element*, std::string> {
            duk_push_this(c);
            duk_get_prop_string(c, -1, AttrOwnerKey);
            Node* node = nodeAt(-1);
            duk_get_prop_string(c, -2, AttrNameKey);
            std::string name = stringArgument(c, -1);
            duk_pop_3(c);
            return {node && node->isElement() ? static_cast<Element*>(node) : nullptr, name};
        };
        for (const char* name : {"value", "nodeValue", "textContent"}) {
            accessor(
                -1, name,
                [attrOf](duk_context* c) {
                    auto [element, attribute] = attrOf(c);
                    pushString(c, element ? element->attribute(attribute).value_or(std::string()) : "");
                    return duk_ret_t(1);
                },
                [attrOf](duk_context* c) {
                    auto [element, attribute] = attrOf(c);
                    if (element)
                        element->setAttribute(attribute, stringArgument(c, 0));
                    return duk_ret_t(0);
                });
        }
    });
    auto pushAttr = [attrProto](duk_context* c, duk_idx_t holder, const std::string& name) {
        holder = duk_normalize_index(c, holder);
        duk_push_object(c);
        duk_push_heapptr(c, attrProto);
        duk_set_prototype(c, -2);
        duk_get_prop_string(c, holder, HolderOwnerKey);
        duk_dup_top(c);
        duk_put_prop_string(c, -3, AttrOwnerKey);
        duk_put_prop_string(c, -2, "ownerElement");
        pushString(c, name);
        duk_put_prop_string(c, -2, AttrNameKey);
        for (const char* key : {"name", "nodeName", "localName"}) {
            pushString(c, name);
            duk_put_prop_string(c, -2, key);
        }
        duk_push_true(c);
        duk_put_prop_string(c, -2, "specified");
        duk_push_int(c, 2);
        duk_put_prop_string(c, -2, "nodeType");
        duk_push_null(c);
        duk_put_prop_string(c, -2, "namespaceURI");
    };

    void* attributeMethods = stashed("attributeMapMethods", [&] {
        methods({
            {"item", 1,
             [ofThis, pushAttr](duk_context* c) {
                 const auto& attributes = ofThis(c).attributes();
                 double index = duk_to_number(c, 0);
                 if (index < 0 || index >= double(attributes.size())) {
                     duk_push_null(c);
                     return duk_ret_t(1);
                 }
                 std::string name = attributes[size_t(index)].first;
                 duk_push_this(c);
                 pushAttr(c, -1, name);
                 return duk_ret_t(1);
             }},
            {"getNamedItem", 1,
             [ofThis, pushAttr](duk_context* c) {
                 Element& element = ofThis(c);
                 std::string name = stringArgument(c, 0);
                 auto it = std::find_if(element.attributes().begin(), element.attributes().end(),
                                        [&](const auto& attribute) {
                                            return element.attributeValue(name) == &attribute.second;
                                        });
                 if (it == element.attributes().end()) {
                     duk_push_null(c);
                     return duk_ret_t(1);
                 }
                 std::string kept = it->first;
                 duk_push_this(c);
                 pushAttr(c, -1, kept);
                 return duk_ret_t(1);
             }},
            {"removeNamedItem", 1,
             [ofThis](duk_context* c) {
                 Element& element = ofThis(c);
                 std::string name = stringArgument(c, 0);
                 if (!element.hasAttribute(name))
                     throw DomError("NotFoundError", "No item with name '" + name + "' was found.");
                 element.removeAttribute(name);
                 return duk_ret_t(0);
             }},
        });
    });

    void* attributeHandler = stashed("attributeMapHandler", [&] {
        methods({
            {"get", 3,
             [owner, pushAttr](duk_context* c) {
                 const auto& attributes = owner(c, 0).attributes();
                 if (auto index = indexKey(c, 1)) {
                     if (*index < attributes.size()) {
                         std::string name = attributes[*index].first;
                         pushAttr(c, 0, name);
                     } else {
                         duk_push_undefined(c);
                     }
                     return duk_ret_t(1);
                 }
                 auto key = nameKey(c, 1);
                 if (key == "length") {
                     duk_push_number(c, double(attributes.size()));
                     return duk_ret_t(1);
                 }
                 if (key && !prototypeHas(c) && owner(c, 0).hasAttribute(*key)) {
                     pushAttr(c, 0, *key);
                     return duk_ret_t(1);
                 }
                 return passThrough(c);
             }},
            {"ownKeys", 1,
             [owner](duk_context* c) {
                 size_t count = owner(c, 0).attributes().size();
                 duk_push_array(c);
                 for (size_t i = 0; i < count; ++i) {
                     pushString(c, std::to_string(i));
                     duk_put_prop_index(c, -2, duk_uarridx_t(i));
                 }
                 return mirroredKeys(c);
             }},
        });
    });

    // element.classList, .dataset and .attributes: the view, made on first use and kept on the
    // wrapper (the same object every time).
    struct View {
        const char* name;
        const char* key;
        void* methods; // the holder's prototype; null: a plain object's
        void* handler;
    };
    duk_push_heapptr(c, m_elementProto);
    for (View view :
         {View{"classList", DUK_HIDDEN_SYMBOL("classList"), tokenMethods, tokenHandler},
          View{"dataset", DUK_HIDDEN_SYMBOL("dataset"), nullptr, datasetHandler},
          View{"attributes", DUK_HIDDEN_SYMBOL("attributes"), attributeMethods, attributeHandler}}) {
        accessor(-1, view.name, [this, view](duk_context* c) {
            thisElement(c);
            duk_push_this(c);
            if (!duk_get_prop_string(c, -1, view.key)) {
                duk_pop(c);
                if (view.methods) {
                    duk_push_bare_object(c);
                    duk_push_heapptr(c, view.methods);
                    duk_set_prototype(c, -2);
                } else {
                    duk_push_object(c);
                }
                duk_dup(c, -2);
                duk_put_prop_string(c, -2, HolderOwnerKey);
                duk_push_heapptr(c, view.handler);
                duk_push_proxy(c, 0);
                duk_dup(c, -1);
                duk_put_prop_string(c, -3, view.key);
            }
            return duk_ret_t(1);
        });
    }
    duk_pop(c);
}

} // namespace WebKit
