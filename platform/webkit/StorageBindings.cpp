#include "platform/webkit/detail/StorageBindings.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/LocalStorage.h"
#include "platform/webkit/SessionStorage.h"
#include "platform/webkit/detail/CrossOrigin.h"
#include "platform/webkit/detail/FrameCalls.h"
#include "platform/webkit/detail/ScriptBindings.h"
#include "platform/webkit/detail/ScriptHost.h"

namespace WebKit {

namespace {

// Whether the property key at `key` names something of the Storage object `target` itself (its
// interface's methods and length, Object's, or what script put on it as its own): such a name is
// never an item's, as browsers have it. Symbols are the object's too. The target's own properties
// whose value is `mirror` only stand for items (ownKeys).
bool isStorageObjectsOwn(duk_context* c, duk_idx_t target, duk_idx_t key, void* mirror)
{
    if (duk_is_symbol(c, key))
        return true;
    duk_get_prototype(c, target);
    duk_dup(c, key);
    bool inherited = duk_has_prop(c, -2);
    duk_pop(c);
    if (inherited)
        return true;
    duk_dup(c, key);
    if (!duk_has_prop(c, target))
        return false;
    duk_dup(c, key);
    duk_get_prop(c, target);
    bool mirrored = duk_is_object(c, -1) && duk_get_heapptr(c, -1) == mirror;
    duk_pop(c);
    return !mirrored;
}

void putStorageEventValue(duk_context* c, duk_idx_t event, const char* name,
                          const std::optional<std::string>& value)
{
    if (value)
        ScriptBindings::pushString(c, *value);
    else
        duk_push_null(c);
    duk_put_prop_string(c, event, name);
}

} // namespace

StorageBindings::StorageBindings(ScriptBindings& bindings, FrameCalls& frame)
    : m_bindings(bindings), m_frame(frame), m_heap(bindings.heap()), m_host(bindings.host()),
      m_context(m_heap.context())
{
}

StorageBindings::~StorageBindings()
{
    for (Store* store : {&m_local, &m_session})
        if (store->area)
            store->area->removeListener(this);
}

void StorageBindings::install()
{
    duk_context* c = m_context;
    m_bindings.defineLazily("Storage", [this](duk_context* c) {
        makeInterface();
        duk_push_heapptr(c, m_constructor);
    });
    duk_push_global_object(c);
    for (Store* store : {&m_local, &m_session})
        m_bindings.accessor(-1, store->name, [this, store](duk_context* c) {
            pushStore(c, *store);
            return duk_ret_t(1);
        });
    duk_pop(c);
}

void StorageBindings::makeInterface()
{
    if (m_constructor)
        return;
    duk_context* c = m_context;
    duk_push_heap_stash(c);
    duk_push_object(c);
    m_prototype = duk_get_heapptr(c, -1);
    defineStorageMethods();
    duk_put_prop_string(c, -2, "storageProto");
    duk_push_bare_object(c);
    m_handler = duk_get_heapptr(c, -1);
    defineProxyHandler();
    duk_put_prop_string(c, -2, "storageHandler");
    duk_push_bare_object(c);
    m_mirror = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "storageMirror");
    m_bindings.method(
        -1, "storageConstructor",
        [](duk_context* c) -> duk_ret_t {
            throw DomError("TypeError", "Illegal constructor");
            return 0;
        },
        0);
    duk_get_prop_string(c, -1, "storageConstructor");
    duk_push_heapptr(c, m_prototype);
    duk_dup(c, -2);
    duk_put_prop_string(c, -2, "constructor");
    duk_put_prop_string(c, -2, "prototype");
    m_constructor = duk_get_heapptr(c, -1);
    duk_pop_2(c);
}

void StorageBindings::pushStore(duk_context* c, Store& store)
{
    if (!store.proxy) {
        makeInterface();
        auto url = Foundation::URL::fromString(m_host.document().url());
        std::shared_ptr<StorageArea> area;
        if (url && store.local) {
            area = LocalStorage::shared().area(*url);
        } else if (url) {
            auto shared = m_frame.sessionStorage();
            if (!shared) {
                if (!m_ownSession)
                    m_ownSession = std::make_shared<SessionStorage>();
                shared = m_ownSession;
            }
            area = shared->area(*url);
        }
        if (!area)
            throw DomError("SecurityError",
                           std::string("Failed to read the '") + store.name +
                               "' property from 'Window': Access is denied for this document.");
        duk_push_object(c);
        duk_push_heapptr(c, m_prototype);
        duk_set_prototype(c, -2);
        void* target = duk_get_heapptr(c, -1);
        duk_push_heapptr(c, m_handler);
        duk_push_proxy(c, 0);
        duk_push_heap_stash(c);
        duk_dup(c, -2);
        duk_put_prop_string(c, -2, store.name);
        duk_pop(c);
        store.target = target;
        store.proxy = duk_get_heapptr(c, -1);
        duk_pop(c);
        store.area = std::move(area);
        store.area->addListener(this);
        m_heap.countAlso(store.area->memoryBytes());
    }
    duk_push_heapptr(c, store.proxy);
}

StorageBindings::Store& StorageBindings::storeAt(duk_context* c, duk_idx_t index)
{
    void* object = duk_is_object(c, index) ? duk_get_heapptr(c, index) : nullptr;
    for (Store* store : {&m_local, &m_session})
        if (object && (object == store->proxy || object == store->target))
            return *store;
    throw DomError("TypeError", "Illegal invocation");
    __builtin_unreachable();
}

void StorageBindings::setItem(duk_context* c, Store& store, duk_idx_t key, duk_idx_t value)
{
    // Read in place: a value past the quota, however large, is never copied.
    duk_size_t keyLength = 0, valueLength = 0;
    const char* keyText = duk_to_lstring(c, key, &keyLength);
    const char* valueText = duk_to_lstring(c, value, &valueLength);
    const std::string_view keyView(keyText, keyLength), valueView(valueText, valueLength);
    if (store.area->setItem(keyView, valueView, this, m_host.document().url()) !=
        StorageArea::Outcome::OverQuota)
        return;
    if (!std::exchange(store.quotaSaid, true)) {
        auto url = Foundation::URL::fromString(m_host.document().url());
        const size_t quota = store.area->quotaBytes();
        m_host.console("error",
                       Foundation::format("%s of %s is full (it may hold %s): setItem refused", store.name,
                                          url ? CrossOrigin::serialize(*url) : "null",
                                          quota % (1u << 20) ? Foundation::format("%zu bytes", quota)
                                                             : Foundation::format("%zu MB", quota >> 20)));
    }
    throw DomError("QuotaExceededError", "Failed to execute 'setItem' on 'Storage': Setting the value of '" +
                                             std::string(keyView) + "' exceeded the quota.");
}

void StorageBindings::defineStorageMethods()
{
    auto storeOfThis = [this](duk_context* c) -> Store& {
        duk_push_this(c);
        Store& store = storeAt(c, -1);
        duk_pop(c);
        return store;
    };
    m_bindings.methods({
        {"getItem", 1,
         [storeOfThis](duk_context* c) {
             const std::string* value = storeOfThis(c).area->item(ScriptBindings::stringArgument(c, 0));
             if (value)
                 ScriptBindings::pushString(c, *value);
             else
                 duk_push_null(c);
             return duk_ret_t(1);
         }},
        {"setItem", DUK_VARARGS,
         [this, storeOfThis](duk_context* c) {
             Store& store = storeOfThis(c);
             if (duk_get_top(c) < 2)
                 throw DomError(
                     "TypeError",
                     Foundation::format(
                         "Failed to execute 'setItem' on 'Storage': 2 arguments required, but only %d "
                         "present.",
                         int(duk_get_top(c))));
             setItem(c, store, 0, 1);
             return duk_ret_t(0);
         }},
        {"removeItem", 1,
         [this, storeOfThis](duk_context* c) {
             storeOfThis(c).area->removeItem(ScriptBindings::stringArgument(c, 0), this,
                                             m_host.document().url());
             return duk_ret_t(0);
         }},
        {"clear", 0,
         [this, storeOfThis](duk_context* c) {
             storeOfThis(c).area->clear(this, m_host.document().url());
             return duk_ret_t(0);
         }},
        {"key", 1,
         [storeOfThis](duk_context* c) {
             auto key = storeOfThis(c).area->key(duk_to_uint32(c, 0));
             if (key)
                 ScriptBindings::pushString(c, *key);
             else
                 duk_push_null(c);
             return duk_ret_t(1);
         }},
    });
    m_bindings.accessor(-1, "length", [storeOfThis](duk_context* c) {
        duk_push_uint(c, duk_uint_t(storeOfThis(c).area->length()));
        return duk_ret_t(1);
    });
}

// The proxy's traps: names that are not the Storage object's own are its items.
void StorageBindings::defineProxyHandler()
{
    m_bindings.methods({
        {"get", 3,
         [this](duk_context* c) {
             Store& store = storeAt(c, 0);
             if (!isStorageObjectsOwn(c, 0, 1, m_mirror)) {
                 if (const std::string* value = store.area->item(ScriptBindings::stringArgument(c, 1)))
                     ScriptBindings::pushString(c, *value);
                 else
                     duk_push_undefined(c);
                 return duk_ret_t(1);
             }
             duk_dup(c, 1);
             duk_get_prop(c, 0);
             return duk_ret_t(1);
         }},
        {"set", 4,
         [this](duk_context* c) {
             Store& store = storeAt(c, 0);
             if (!isStorageObjectsOwn(c, 0, 1, m_mirror)) {
                 setItem(c, store, 1, 2);
             } else {
                 // As an ordinary assignment that is not strict: what cannot be set (length) stays.
                 duk_dup(c, 0);
                 duk_dup(c, 1);
                 duk_dup(c, 2);
                 duk_safe_call(
                     c,
                     [](duk_context* c, void*) {
                         duk_put_prop(c, 0);
                         return duk_ret_t(0);
                     },
                     nullptr, 3, 1);
                 duk_pop(c);
             }
             duk_push_true(c);
             return duk_ret_t(1);
         }},
        {"has", 2,
         [this](duk_context* c) {
             Store& store = storeAt(c, 0);
             bool found = isStorageObjectsOwn(c, 0, 1, m_mirror) ||
                          store.area->item(ScriptBindings::stringArgument(c, 1));
             duk_push_boolean(c, found);
             return duk_ret_t(1);
         }},
        {"deleteProperty", 2,
         [this](duk_context* c) {
             Store& store = storeAt(c, 0);
             if (!isStorageObjectsOwn(c, 0, 1, m_mirror))
                 store.area->removeItem(ScriptBindings::stringArgument(c, 1), this, m_host.document().url());
             else {
                 duk_dup(c, 1);
                 duk_del_prop(c, 0);
             }
             duk_push_true(c);
             return duk_ret_t(1);
         }},
        {"ownKeys", 1,
         [this](duk_context* c) {
             // The engine lists only the keys the target has as its own enumerable properties: an
             // item gets one standing for it (its value the mirror), and those of items gone go. An
             // item named as the interface's own members is not listed (its name is the member's).
             const StorageArea::Items& items = storeAt(c, 0).area->items();
             duk_idx_t keys = duk_push_array(c);
             duk_uarridx_t at = 0;
             duk_enum(c, 0, DUK_ENUM_OWN_PROPERTIES_ONLY);
             while (duk_next(c, -1, 1)) {
                 bool mirrored = duk_is_object(c, -1) && duk_get_heapptr(c, -1) == m_mirror;
                 duk_pop(c);
                 if (!mirrored)
                     duk_put_prop_index(c, keys, at++); // script's own: listed
                 else if (!items.count(ScriptBindings::stringArgument(c, -1)))
                     duk_del_prop(c, 0);
                 else
                     duk_pop(c);
             }
             duk_pop(c);
             duk_get_prototype(c, 0);
             duk_idx_t prototype = duk_get_top_index(c);
             for (const auto& [key, value] : items) {
                 if (duk_has_prop_lstring(c, prototype, key.data(), key.size()))
                     continue;
                 ScriptBindings::pushString(c, key);
                 duk_push_heapptr(c, m_mirror);
                 duk_def_prop(c, 0, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WEC | DUK_DEFPROP_FORCE);
                 ScriptBindings::pushString(c, key);
                 duk_put_prop_index(c, keys, at++);
             }
             duk_pop(c);
             return duk_ret_t(1);
         }},
    });
}

void StorageBindings::storageAreaChanged(StorageArea& area, const StorageArea::Change& change)
{
    const bool local = m_local.area.get() == &area;
    ScriptBindings::later(m_lifetime, [this, local, change] {
        void* object = (local ? m_local : m_session).proxy;
        m_bindings.fireAt(nullptr, "storage", [&](duk_context* c) {
            duk_idx_t event = duk_get_top_index(c);
            putStorageEventValue(c, event, "key", change.key);
            putStorageEventValue(c, event, "oldValue", change.oldValue);
            putStorageEventValue(c, event, "newValue", change.newValue);
            putStorageEventValue(c, event, "url", change.url);
            duk_push_heapptr(c, object);
            duk_put_prop_string(c, event, "storageArea");
        });
    });
}

} // namespace WebKit
