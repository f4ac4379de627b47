// localStorage and sessionStorage in a page's script bindings: the window's two Storage objects,
// made when script first reads them, for the page's origin (an http or https one: a page of no
// origin of its own gets a SecurityError, as browsers give one), with getItem, setItem, removeItem,
// clear, key and length, and their items as the objects' own properties as browsers let script use
// them (read, set, deleted, listed; a name the interface has, such as "length", stays the
// interface's). localStorage is the origin's in every web view (LocalStorage), sessionStorage the
// web view's (its page's client's, else the page's own: SessionStorage); what an area holds counts
// against the page's memory budget. A change the page makes is told to the other pages that use the
// same area, as a "storage" event at their windows on a later turn; a setItem past the quota throws
// a QuotaExceededError and changes nothing (the console says so once a page and area).
#pragma once

#include "platform/webkit/detail/BindingFamily.h"

#include "platform/webkit/ScriptHeap.h"
#include "platform/webkit/StorageArea.h"

#include <memory>
#include <string>

namespace WebKit {

class FrameCalls;
class ScriptBindings;
class ScriptHost;
class SessionStorage;

class StorageBindings final : public BindingFamily, private StorageArea::Listener {
public:
    StorageBindings(ScriptBindings& bindings, FrameCalls& frame);
    ~StorageBindings() override;
    void install() override;

private:
    struct Store {
        const char* name; // as the window has it
        bool local;
        std::shared_ptr<StorageArea> area{};
        void* target = nullptr; // the Storage object behind the proxy script holds
        void* proxy = nullptr;
        bool quotaSaid = false;
    };

    // The Storage interface (its prototype, and the handler of its objects' proxies), made when
    // script first asks for it.
    void makeInterface();
    void defineStorageMethods();
    void defineProxyHandler();
    // Pushes the store's object, made (and its area opened) when first asked for.
    void pushStore(duk_context* context, Store& store);
    // The store whose object (or its target) is at `index`; a TypeError for anything else.
    Store& storeAt(duk_context* context, duk_idx_t index);
    // setItem with the key and value at those places of the stack (made strings there).
    void setItem(duk_context* context, Store& store, duk_idx_t key, duk_idx_t value);
    void storageAreaChanged(StorageArea& area, const StorageArea::Change& change) override;

    ScriptBindings& m_bindings;
    FrameCalls& m_frame;
    ScriptHeap& m_heap;
    ScriptHost& m_host;
    duk_context* m_context;
    void* m_constructor = nullptr;
    void* m_prototype = nullptr;
    void* m_handler = nullptr;
    void* m_mirror = nullptr; // what the Storage objects' properties standing for items hold
    Store m_local{"localStorage", true};
    Store m_session{"sessionStorage", false};
    std::shared_ptr<SessionStorage> m_ownSession; // when the page's client has none to share
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit
