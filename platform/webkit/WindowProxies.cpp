#include "platform/webkit/detail/WindowProxies.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

namespace WebKit {

namespace {

// On a proxy's target: the page and the object it stands for.
// On a window of another origin (and its location): the page, how many frames up it is, and its
// location once asked for.

// Calls across heaps nest at most this deep (a frame calls its parent, which calls the frame
// back, ...): honest pages nest one or two; each crossing gives another heap its own native
// recursion on the same thread's stack.
constexpr int MaxWindowCrossings = 8;
// What one call across heaps carries at most: far more arguments than any function takes.
constexpr duk_uarridx_t MaxWindowCallArguments = 256;
// The proxies a page keeps made, newest last, so the same object of another page comes as the same
// proxy while it is among them: a listener a frame hands to its parent's addEventListener is the
// one its removeEventListener finds. Past them a proxy lives as long as script holds it, and the
// object comes as a new one.
constexpr size_t KeptWindowProxies = 128;

std::unordered_map<uint64_t, WindowProxies*>& windowRegistry()
{
    static Foundation::NoDestructor<std::unordered_map<uint64_t, WindowProxies*>> s_registry;
    return *s_registry;
}

WindowProxies* windowsWithId(uint64_t id)
{
    auto& pages = windowRegistry();
    auto it = pages.find(id);
    return it == pages.end() ? nullptr : it->second;
}

size_t s_windowExports = 0; // over all pages
int s_windowCrossings = 0;

// A callable proxy's target: the traps answer every call, so it never runs.
duk_ret_t inertWindowTarget(duk_context*)
{
    return 0;
}

uint64_t readWindowId(duk_context* c, duk_idx_t holder, const char* key)
{
    duk_get_prop_string(c, holder, key);
    double id = duk_is_number(c, -1) ? duk_get_number(c, -1) : 0;
    duk_pop(c);
    return uint64_t(id);
}

// A property key as the other heap can take it: none for a symbol, which belongs to this heap.
std::optional<std::string> windowKeyOf(duk_context* c, duk_idx_t index)
{
    if (duk_is_symbol(c, index))
        return std::nullopt;
    duk_dup(c, index);
    duk_size_t length = 0;
    const char* text = duk_to_lstring(c, -1, &length);
    std::string key(text, length);
    duk_pop(c);
    return key;
}

// Throws in this heap what the other heap threw, from its string form ("TypeError: message"; a
// thrown value that is no error, as an Error with its text).
[[noreturn]] void throwFromOtherWindow(duk_context* c, const std::string& thrown)
{
    std::string name = "Error", message = thrown;
    const size_t colon = thrown.find(": ");
    const std::string_view prefix =
        std::string_view(thrown).substr(0, colon == std::string::npos ? 0 : colon);
    if (prefix.ends_with("Error") &&
        std::all_of(prefix.begin(), prefix.end(), [](char ch) { return std::isalpha((unsigned char)ch); })) {
        name = prefix;
        message = thrown.substr(colon + 2);
    }
    static const std::pair<const char*, duk_errcode_t> Types[] = {
        {"TypeError", DUK_ERR_TYPE_ERROR},
        {"RangeError", DUK_ERR_RANGE_ERROR},
        {"ReferenceError", DUK_ERR_REFERENCE_ERROR},
        {"SyntaxError", DUK_ERR_SYNTAX_ERROR},
        {"URIError", DUK_ERR_URI_ERROR},
        {"EvalError", DUK_ERR_EVAL_ERROR},
    };
    for (const auto& [type, code] : Types)
        if (name == type)
            duk_error_raw(c, code, __FILE__, __LINE__, "%s", message.c_str());
    duk_push_error_object(c, DUK_ERR_ERROR, "%s", message.c_str());
    if (name != "Error") {
        ScriptBindings::pushString(c, name);
        duk_put_prop_string(c, -2, "name");
    }
    duk_throw(c);
    __builtin_unreachable();
}

[[noreturn]] void throwClosedWindow(duk_context* c)
{
    throw DomError("TypeError", "Cannot call a function of a closed window");
    __builtin_unreachable();
}

} // namespace

// One count on an exported object, given back when it is dropped unless a proxy took it over.
class WindowProxies::Reference {
public:
    Reference() = default;
    Reference(uint64_t page, void* object) : m_page(page), m_object(object) {}
    Reference(Reference&& other) noexcept
        : m_page(other.m_page), m_object(std::exchange(other.m_object, nullptr))
    {
    }
    Reference& operator=(Reference&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_page = other.m_page;
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }
    ~Reference() { reset(); }

    explicit operator bool() const { return m_object != nullptr; }
    uint64_t page() const { return m_page; }
    void* object() const { return m_object; }
    // The count goes with a proxy made for the object.
    void* adopt() { return std::exchange(m_object, nullptr); }
    void reset()
    {
        if (void* object = std::exchange(m_object, nullptr))
            if (WindowProxies* owner = windowsWithId(m_page))
                owner->unhold(object, 1);
    }

private:
    uint64_t m_page = 0;
    void* m_object = nullptr;
};

struct WindowProxies::Carried {
    enum class Kind { Undefined, Null, Boolean, Number, String, Object };
    Kind kind = Kind::Undefined;
    bool boolean = false;
    double number = 0;
    std::string text;
    Reference object;
    bool callable = false;
};

namespace {

// A call across heaps, counted while it lasts.
class WindowCrossing {
public:
    explicit WindowCrossing(duk_context* c)
    {
        if (s_windowCrossings >= MaxWindowCrossings)
            throw DomError("RangeError", "Too many calls across windows nested");
        ++s_windowCrossings;
    }
    ~WindowCrossing() { --s_windowCrossings; }
    WindowCrossing(const WindowCrossing&) = delete;
    WindowCrossing& operator=(const WindowCrossing&) = delete;
};

// What closes a window for an operation that crossed into it: its scripts were stopped, or it
// had no time left.
bool closesWindow(const ScriptOutcome& outcome)
{
    return outcome.stopped || outcome.refused;
}

} // namespace

WindowProxies::WindowProxies(ScriptHeap& heap, ScriptBindings& bindings, ScriptHost& host)
    : m_heap(heap), m_bindings(bindings), m_host(host)
{
    static uint64_t s_nextId = 1;
    m_id = s_nextId++;
    windowRegistry()[m_id] = this;
    duk_context* c = m_heap.context();
    duk_push_heap_stash(c);
    auto keep = [&](const char* name, bool array) {
        if (array)
            duk_push_array(c);
        else
            duk_push_bare_object(c);
        void* object = duk_get_heapptr(c, -1);
        duk_put_prop_string(c, -2, name);
        return object;
    };
    m_table = keep("windowExports", true);
    m_windows = keep("windowsAbove", false);
    m_kept = keep("windowProxiesKept", false);
    m_handler = keep("windowProxyTraps", false);
    m_foreignWindow = keep("foreignWindowTraps", false);
    m_foreignLocation = keep("foreignLocationTraps", false);
    m_heap.pushFunction(
        [this](duk_context* c) {
            // Bookkeeping the step checks must not cut off halfway.
            ScriptHeap::NativeWork native(m_heap);
            uint64_t page = readWindowId(c, 0, HiddenKeys::WindowPage);
            duk_get_prop_string(c, 0, HiddenKeys::WindowObject);
            void* object = duk_get_pointer(c, -1);
            duk_pop(c);
            released(page, object);
            return duk_ret_t(0);
        },
        2);
    m_finalizer = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "windowProxyFinalizer");
    m_bindings.method(
        -1, "foreignReplace",
        [this](duk_context* c) {
            duk_push_this(c);
            if (!duk_is_object(c, -1) || !readWindowId(c, -1, HiddenKeys::ForeignWindowPage))
                throw DomError("TypeError", "Illegal invocation");
            navigateForeign(c, -1, ScriptBindings::stringArgument(c, 0), true);
            return duk_ret_t(0);
        },
        1);
    duk_get_prop_string(c, -1, "foreignReplace");
    m_foreignReplace = duk_get_heapptr(c, -1);
    duk_pop_2(c);
    defineProxyTraps();
    defineForeignTraps();
    countNativeBytes();
}

WindowProxies::~WindowProxies()
{
    close();
}

void WindowProxies::close()
{
    if (m_closed)
        return;
    m_closed = true;
    windowRegistry().erase(m_id);
    for (const auto& [key, count] : m_imports)
        if (WindowProxies* owner = windowsWithId(key.first))
            owner->unhold(key.second, count);
    m_imports.clear();
    m_imported = 0;
    s_windowExports -= m_exports.size();
    m_exports.clear();
    m_unheld.clear();
    m_freeSlots.clear();
    countNativeBytes();
}

bool WindowProxies::isOpen() const
{
    return !m_closed && !m_heap.isDisabled();
}

size_t WindowProxies::exportedObjects()
{
    return s_windowExports;
}

void WindowProxies::countNativeBytes()
{
    // A map entry with its node and the allocator's header, and the free slots' places.
    constexpr size_t PerEntry = sizeof(std::pair<void*, Export>) + 4 * sizeof(void*) + 16;
    m_nativeBytes = (m_exports.size() + m_imports.size() + m_keptOrder.size()) * PerEntry +
                    (m_freeSlots.capacity() + m_unheld.capacity()) * sizeof(void*);
}

// Values across heaps.

WindowProxies::Carried WindowProxies::read(duk_context* c, duk_idx_t index)
{
    Carried value;
    index = duk_normalize_index(c, index);
    switch (duk_get_type(c, index)) {
    case DUK_TYPE_NULL:
        value.kind = Carried::Kind::Null;
        break;
    case DUK_TYPE_BOOLEAN:
        value.kind = Carried::Kind::Boolean;
        value.boolean = duk_get_boolean(c, index);
        break;
    case DUK_TYPE_NUMBER:
        value.kind = Carried::Kind::Number;
        value.number = duk_get_number(c, index);
        break;
    case DUK_TYPE_STRING:
        if (!duk_is_symbol(c, index)) {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(c, index, &length);
            value.kind = Carried::Kind::String;
            value.text.assign(text, length);
        }
        break;
    case DUK_TYPE_OBJECT:
    case DUK_TYPE_LIGHTFUNC:
    case DUK_TYPE_BUFFER: {
        duk_dup(c, index);
        duk_to_object(c, -1); // a light function or a plain buffer as the object it stands for
        value.callable = duk_is_callable(c, -1);
        // A proxy of another page's object (a bare object: the engine gives proxies no prototype)
        // goes on as that object, or as nothing once that page is gone.
        duk_get_prototype(c, -1);
        const bool bare = duk_is_undefined(c, -1);
        duk_pop(c);
        if (uint64_t page = bare ? readWindowId(c, -1, HiddenKeys::WindowPage) : 0) {
            duk_get_prop_string(c, -1, HiddenKeys::WindowObject);
            void* object = duk_get_pointer(c, -1);
            duk_pop(c);
            WindowProxies* owner = windowsWithId(page);
            if (owner && owner->hold(object))
                value.object = Reference(page, object);
        } else {
            value.object = exportAt(c, -1);
        }
        duk_pop(c);
        if (value.object)
            value.kind = Carried::Kind::Object;
        break;
    }
    default: // pointers, and what has no value
        break;
    }
    return value;
}

void WindowProxies::push(duk_context* c, Carried value)
{
    switch (value.kind) {
    case Carried::Kind::Undefined:
        duk_push_undefined(c);
        break;
    case Carried::Kind::Null:
        duk_push_null(c);
        break;
    case Carried::Kind::Boolean:
        duk_push_boolean(c, value.boolean);
        break;
    case Carried::Kind::Number:
        duk_push_number(c, value.number);
        break;
    case Carried::Kind::String:
        ScriptBindings::pushString(c, value.text);
        if (duk_is_symbol(c, -1)) { // no text of another heap is a symbol here
            duk_pop(c);
            duk_push_undefined(c);
        }
        break;
    case Carried::Kind::Object:
        if (value.object.page() == m_id) {
            // Home again: the object itself (held by the count until the stack holds it).
            duk_push_heapptr(c, value.object.object());
            value.object.reset();
        } else {
            pushKeptProxy(c, std::move(value.object), value.callable);
        }
        break;
    }
}

void WindowProxies::pushKeptProxy(duk_context* c, Reference reference, bool callable)
{
    char key[48];
    std::snprintf(key, sizeof key, "%llu:%p", static_cast<unsigned long long>(reference.page()),
                  reference.object());
    duk_push_heapptr(c, m_kept);
    if (duk_get_prop_string(c, -1, key)) {
        duk_remove(c, -2);
        return; // the kept proxy holds a count of its own: the carried one goes back
    }
    duk_pop(c);
    pushProxy(c, std::move(reference), callable);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, key);
    m_keptOrder.emplace_back(key);
    if (m_keptOrder.size() > KeptWindowProxies) {
        duk_del_prop_string(c, -2, m_keptOrder.front().c_str()); // may finalize it at once
        m_keptOrder.pop_front();
    }
    duk_remove(c, -2);
    countNativeBytes();
}

WindowProxies::Reference WindowProxies::exportAt(duk_context* c, duk_idx_t index)
{
    void* object = duk_get_heapptr(c, index);
    if (!object || m_closed)
        return {};
    if (auto it = m_exports.find(object); it != m_exports.end()) {
        ++it->second.count;
        return Reference(m_id, object);
    }
    duk_uarridx_t slot = m_freeSlots.empty() ? m_slots : m_freeSlots.back();
    index = duk_normalize_index(c, index);
    duk_push_heapptr(c, m_table);
    duk_dup(c, index);
    duk_put_prop_index(c, -2, slot); // may fail: the slot is taken only once the table holds it
    duk_pop(c);
    if (m_freeSlots.empty())
        ++m_slots;
    else
        m_freeSlots.pop_back();
    m_exports[object] = Export{slot, 1};
    ++s_windowExports;
    countNativeBytes();
    return Reference(m_id, object);
}

bool WindowProxies::hold(void* object)
{
    auto it = m_closed ? m_exports.end() : m_exports.find(object);
    if (it == m_exports.end())
        return false;
    ++it->second.count;
    return true;
}

void WindowProxies::unhold(void* object, size_t count)
{
    auto it = m_closed ? m_exports.end() : m_exports.find(object);
    if (it == m_exports.end())
        return;
    it->second.count -= std::min(count, it->second.count);
    if (it->second.count > 0)
        return;
    m_unheld.push_back(object);
    countNativeBytes();
    if (std::exchange(m_dropPosted, true))
        return;
    // Dropped on a later turn: this may come from inside another heap's collection.
    Dispatch::Queue::main().async([id = m_id] {
        if (WindowProxies* windows = windowsWithId(id)) {
            windows->m_dropPosted = false;
            windows->dropUnheld();
        }
    });
}

void WindowProxies::dropUnheld()
{
    std::vector<void*> unheld = std::exchange(m_unheld, {});
    m_heap.protect([&](duk_context* c) {
        duk_push_heapptr(c, m_table);
        for (void* object : unheld) {
            auto it = m_exports.find(object);
            if (it == m_exports.end() || it->second.count > 0)
                continue; // held again meanwhile
            duk_uarridx_t slot = it->second.slot;
            m_exports.erase(it);
            --s_windowExports;
            m_freeSlots.push_back(slot);
            // May finalize the object (and what it held) at once.
            duk_push_undefined(c);
            duk_put_prop_index(c, -2, slot);
        }
        duk_pop(c);
    });
    countNativeBytes();
}

void WindowProxies::pushProxy(duk_context* c, Reference reference, bool callable)
{
    if (m_imported >= MaxOtherWindowReferences) {
        duk_gc(c, 0); // proxies that only a cycle held go now
        if (m_imported >= MaxOtherWindowReferences)
            throw DomError("RangeError", "The page holds too many objects of other windows");
    }
    if (callable)
        duk_push_c_function(c, inertWindowTarget, DUK_VARARGS);
    else
        duk_push_bare_object(c);
    duk_push_number(c, double(reference.page()));
    duk_put_prop_string(c, -2, HiddenKeys::WindowPage);
    duk_push_pointer(c, reference.object());
    duk_put_prop_string(c, -2, HiddenKeys::WindowObject);
    // From here the target's finalizer gives the count back.
    const uint64_t page = reference.page();
    void* object = reference.adopt();
    ++m_imports[{page, object}];
    ++m_imported;
    countNativeBytes();
    duk_push_heapptr(c, m_finalizer);
    duk_set_finalizer(c, -2);
    duk_push_heapptr(c, m_handler);
    duk_push_proxy(c, 0);
}

void WindowProxies::released(uint64_t page, void* object)
{
    auto it = m_imports.find({page, object});
    if (it == m_imports.end())
        return; // given back when the page closed
    if (--it->second == 0)
        m_imports.erase(it);
    --m_imported;
    countNativeBytes();
    if (WindowProxies* owner = windowsWithId(page))
        owner->unhold(object, 1);
}

void WindowProxies::pushWindowAbove(int levels)
{
    duk_context* c = m_heap.context();
    const ScriptHost::WindowAbove above = m_host.windowAbove(levels);
    WindowProxies* other = above.windows;
    if (!other || other == this || other->m_closed) {
        duk_push_global_object(c);
        return;
    }
    const std::string key = std::to_string(other->m_id);
    duk_push_heapptr(c, m_windows);
    if (duk_get_prop_string(c, -1, key.c_str()) && duk_is_object(c, -1)) {
        duk_remove(c, -2);
        return;
    }
    duk_pop(c);
    if (above.sameOrigin) {
        Reference global;
        other->m_heap.protect([&](duk_context* oc) {
            duk_push_global_object(oc);
            global = other->exportAt(oc, -1);
            duk_pop(oc);
        });
        if (!global) {
            duk_pop(c);
            duk_push_undefined(c);
            return;
        }
        pushProxy(c, std::move(global), false);
    } else {
        pushForeignWindow(c, other->m_id, above.levels);
    }
    duk_dup_top(c);
    duk_put_prop_string(c, -3, key.c_str());
    duk_remove(c, -2);
}

WindowProxies::Target WindowProxies::targetOf(duk_context* c)
{
    Target target;
    WindowProxies* owner = windowsWithId(readWindowId(c, 0, HiddenKeys::WindowPage));
    duk_get_prop_string(c, 0, HiddenKeys::WindowObject);
    target.object = duk_get_pointer(c, -1);
    duk_pop(c);
    if (owner && owner->isOpen())
        target.owner = owner;
    return target;
}

// Runs `work` in the page that owns the target, as an entry into its script.
ScriptOutcome WindowProxies::cross(duk_context* c, WindowProxies& owner,
                                   const std::function<void(duk_context*)>& work)
{
    WindowCrossing crossing(c);
    return owner.m_heap.enter(work);
}

// The same for an operation on a property: `operation` finds the object and the key on the stack,
// and leaves the object alone.
ScriptOutcome WindowProxies::onProperty(duk_context* c, const Target& target, const std::string& key,
                                        const std::function<void(duk_context*)>& operation)
{
    return cross(c, *target.owner, [&](duk_context* oc) {
        duk_push_heapptr(oc, target.object);
        ScriptBindings::pushString(oc, key);
        operation(oc);
        duk_pop(oc);
    });
}

// apply(target, this, arguments) and construct(target, arguments): a call into the other page.
duk_ret_t WindowProxies::callAcross(duk_context* c, bool construct)
{
    Target target = targetOf(c);
    if (!target.owner)
        throwClosedWindow(c);
    WindowProxies& owner = *target.owner;
    const duk_idx_t list = construct ? 1 : 2;
    duk_uarridx_t count = duk_is_object(c, list) ? duk_uarridx_t(duk_get_length(c, list)) : 0;
    if (count > MaxWindowCallArguments)
        throw DomError("RangeError", "Too many arguments for a call across windows");
    Carried self = construct ? Carried{} : read(c, 1);
    std::vector<Carried> arguments;
    arguments.reserve(count);
    for (duk_uarridx_t i = 0; i < count; ++i) {
        duk_get_prop_index(c, list, i);
        arguments.push_back(read(c, -1));
        duk_pop(c);
    }
    Carried result;
    ScriptOutcome outcome = cross(c, owner, [&](duk_context* oc) {
        duk_require_stack(oc, duk_idx_t(count) + 2);
        duk_push_heapptr(oc, target.object);
        if (!construct)
            owner.push(oc, std::move(self));
        for (Carried& argument : arguments)
            owner.push(oc, std::move(argument));
        if (construct)
            duk_new(oc, duk_idx_t(count));
        else
            duk_call_method(oc, duk_idx_t(count));
        result = owner.read(oc, -1);
        duk_pop(oc);
    });
    if (closesWindow(outcome))
        throwClosedWindow(c);
    if (!outcome.ok)
        throwFromOtherWindow(c, outcome.error);
    push(c, std::move(result));
    return 1;
}

// The traps of a proxy of another page's object: each operation is an entry into that page's
// script, its answer carried back.
void WindowProxies::defineProxyTraps()
{
    duk_context* c = m_heap.context();
    duk_push_heapptr(c, m_handler);
    m_bindings.methods({
        {"get", 3,
         [this](duk_context* c) {
             Target target = targetOf(c);
             auto key = windowKeyOf(c, 1);
             if (!target.owner || !key) {
                 duk_push_undefined(c); // a closed window has nothing to read
                 return duk_ret_t(1);
             }
             WindowProxies& owner = *target.owner;
             Carried result;
             ScriptOutcome outcome = onProperty(c, target, *key, [&](duk_context* oc) {
                 duk_get_prop(oc, -2);
                 result = owner.read(oc, -1);
                 duk_pop(oc);
             });
             if (closesWindow(outcome)) {
                 duk_push_undefined(c);
                 return duk_ret_t(1);
             }
             if (!outcome.ok)
                 throwFromOtherWindow(c, outcome.error);
             push(c, std::move(result));
             return duk_ret_t(1);
         }},
        {"set", 4,
         [this](duk_context* c) {
             Target target = targetOf(c);
             auto key = windowKeyOf(c, 1);
             if (!target.owner || !key) {
                 duk_push_true(c); // what a closed window is given goes nowhere
                 return duk_ret_t(1);
             }
             WindowProxies& owner = *target.owner;
             Carried value = read(c, 2);
             ScriptOutcome outcome = onProperty(c, target, *key, [&](duk_context* oc) {
                 owner.push(oc, std::move(value));
                 duk_put_prop(oc, -3);
             });
             duk_push_boolean(c, outcome.ok || closesWindow(outcome));
             return duk_ret_t(1);
         }},
        {"has", 2,
         [](duk_context* c) {
             Target target = targetOf(c);
             auto key = windowKeyOf(c, 1);
             bool has = false;
             if (target.owner && key)
                 onProperty(c, target, *key, [&](duk_context* oc) { has = duk_has_prop(oc, -2); });
             duk_push_boolean(c, has);
             return duk_ret_t(1);
         }},
        {"deleteProperty", 2,
         [](duk_context* c) {
             Target target = targetOf(c);
             auto key = windowKeyOf(c, 1);
             bool deleted = true;
             if (target.owner && key) {
                 ScriptOutcome outcome =
                     onProperty(c, target, *key, [&](duk_context* oc) { duk_del_prop(oc, -2); });
                 deleted = outcome.ok || closesWindow(outcome);
             }
             duk_push_boolean(c, deleted);
             return duk_ret_t(1);
         }},
    });
    for (bool construct : {false, true}) {
        m_bindings.method(
            -1, construct ? "construct" : "apply",
            [this, construct](duk_context* c) { return callAcross(c, construct); }, 3);
    }
    duk_pop(c);
}

// The traps of a window of another origin and of its location: what a browser lets another
// origin do, and a SecurityError for the rest.
void WindowProxies::defineForeignTraps()
{
    auto refuse = [this](duk_context*) {
        // A page with an empty host (file:) shows as "null" too.
        auto url = Foundation::URL::fromString(m_host.document().url());
        const std::string origin =
            url && url->host() && !url->host()->empty() ? ScriptBindings::originOf(*url) : "null";
        throw DomError("SecurityError",
                       "Blocked a frame with origin \"" + origin + "\" from accessing a cross-origin frame.");
    };
    // A window and its location each take one key to set, which navigates the window.
    auto define = [this, refuse](void* handler, const char* settable, ScriptHeap::Native get) {
        duk_context* c = m_heap.context();
        duk_push_heapptr(c, handler);
        m_bindings.methods({
            {"get", 3, std::move(get)},
            {"set", 4,
             [this, refuse, settable](duk_context* c) {
                 if (windowKeyOf(c, 1) != settable)
                     refuse(c);
                 navigateForeign(c, 0, ScriptBindings::stringArgument(c, 2), false);
                 duk_push_true(c);
                 return duk_ret_t(1);
             }},
            {"has", 2, [refuse](duk_context* c) { return refuse(c), duk_ret_t(0); }},
            {"deleteProperty", 2, [refuse](duk_context* c) { return refuse(c), duk_ret_t(0); }},
        });
        duk_pop(c);
    };
    define(m_foreignWindow, "location", [this, refuse](duk_context* c) {
        auto key = windowKeyOf(c, 1);
        if (!key) {
            duk_push_undefined(c);
            return duk_ret_t(1);
        }
        const uint64_t page = readWindowId(c, 0, HiddenKeys::ForeignWindowPage);
        if (*key == "window" || *key == "self" || *key == "frames") {
            duk_dup(c, 2);
        } else if (*key == "top") {
            pushWindowAbove(INT_MAX);
        } else if (*key == "parent") {
            pushWindowAbove(
                int(std::min<uint64_t>(readWindowId(c, 0, HiddenKeys::ForeignWindowLevels), INT_MAX - 1)) +
                1);
        } else if (*key == "closed") {
            duk_push_boolean(c, windowsWithId(page) == nullptr);
        } else if (*key == "location") {
            if (!duk_get_prop_string(c, 0, HiddenKeys::ForeignWindowLocation)) {
                duk_pop(c);
                duk_push_bare_object(c);
                duk_get_prop_string(c, 0, HiddenKeys::ForeignWindowPage);
                duk_put_prop_string(c, -2, HiddenKeys::ForeignWindowPage);
                duk_get_prop_string(c, 0, HiddenKeys::ForeignWindowLevels);
                duk_put_prop_string(c, -2, HiddenKeys::ForeignWindowLevels);
                duk_push_heapptr(c, m_foreignLocation);
                duk_push_proxy(c, 0);
                duk_dup_top(c);
                duk_put_prop_string(c, 0, HiddenKeys::ForeignWindowLocation);
            }
        } else {
            refuse(c);
        }
        return duk_ret_t(1);
    });
    define(m_foreignLocation, "href", [this, refuse](duk_context* c) {
        auto key = windowKeyOf(c, 1);
        if (!key)
            duk_push_undefined(c);
        else if (*key == "replace")
            duk_push_heapptr(c, m_foreignReplace);
        else
            refuse(c);
        return duk_ret_t(1);
    });
}

void WindowProxies::pushForeignWindow(duk_context* c, uint64_t page, int levels)
{
    duk_push_bare_object(c);
    duk_push_number(c, double(page));
    duk_put_prop_string(c, -2, HiddenKeys::ForeignWindowPage);
    duk_push_number(c, double(levels));
    duk_put_prop_string(c, -2, HiddenKeys::ForeignWindowLevels);
    duk_push_heapptr(c, m_foreignWindow);
    duk_push_proxy(c, 0);
}

void WindowProxies::navigateForeign(duk_context* c, duk_idx_t holder, const std::string& url, bool replace)
{
    WindowProxies* target = windowsWithId(readWindowId(c, holder, HiddenKeys::ForeignWindowPage));
    const uint64_t levels = readWindowId(c, holder, HiddenKeys::ForeignWindowLevels);
    if (target && levels > 0 && levels < uint64_t(INT_MAX))
        m_host.navigateWindowAbove(int(levels), *target, url, replace);
}

} // namespace WebKit
