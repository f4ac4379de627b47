// The windows of other pages that a page's script reaches as `parent` and `top`, in the page's
// heap. Every page lives in a heap of its own (with its own memory cap and time limit), so a
// window of another page is reached across heaps:
//   - a window of the page's own origin is a Proxy whose traps (get, set, has, deleteProperty,
//     apply, construct) carry the operation into the other page's heap as an entry into its
//     script (ScriptHeap::enter: its time limit, the frame tree's budget and its stop rules
//     apply) and carry the answer back: undefined, null, booleans, numbers and strings by value
//     (a symbol, which belongs to one heap, as undefined), objects and functions as further such
//     proxies. An object of this heap that goes the other way (an argument, a value set) becomes
//     a proxy there, and a proxy that comes back home is its object again.
//   - a window of another origin allows what a browser allows another origin: setting its
//     location (`location = url`, `location.href = url`, `location.replace(url)`), which asks
//     the page's frame to navigate that window's frame (ScriptHost::navigateWindowAbove), and
//     reading window, self, frames, parent, top and closed; reading or asking anything else
//     throws a SecurityError.
//
// The proxies made last are kept (a few dozen), so an object read again while among them is the
// same proxy: a function a frame hands its parent's addEventListener is the one its
// removeEventListener hands over later.
//
// Why proxies and this bookkeeping: a heap's objects are only ever touched by code running on
// that heap, and no heap keeps another's object by a bare pointer alone. A page that hands one of
// its objects to another exports it: its stash holds the object in a slot of a table (slots are
// reused), counted once for each proxy of it alive elsewhere and each value on its way, and
// dropped on a later turn of the main loop once nothing counts it (never from inside another
// heap's collection). A proxy names its object by the page's id and the object's address, never
// by a pointer to the page: a page is found by id in a registry that it leaves when it goes
// (close(), before its heap goes), so a proxy whose page went, was stopped or spent its tree's
// budget answers as a closed window (reads give undefined, writes do nothing, calls throw) and
// never reaches freed memory. A proxy's target (which only the proxy holds) has a finalizer that
// gives its count back; a page that goes gives back every count its proxies still held.
// Bounded: a page holds at most MaxOtherWindowReferences proxies of other pages' objects at a
// time (past it, once a collection freed none, reading one more throws a RangeError); calls
// across heaps nest at most a few deep; and an entry made inside another heap's ends by that
// one's deadline (ScriptHeap::Entry), so pages that call each other hold the main thread no
// longer than one entry may.
//
// What it does not do: the properties of another page's object are not enumerable from here
// (Object.keys, for-in and JSON see none: the engine reads enumerability from the proxy's empty
// target), and a proxy is neither an array nor an instance of this heap's constructors.
// Main thread only.
#pragma once

#include "platform/webkit/ScriptHeap.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace WebKit {

class ScriptBindings;
class ScriptHost;

class WindowProxies {
public:
    WindowProxies(ScriptHeap& heap, ScriptBindings& bindings, ScriptHost& host);
    ~WindowProxies();
    WindowProxies(const WindowProxies&) = delete;
    WindowProxies& operator=(const WindowProxies&) = delete;

    // Pushes the window `levels` frames above the page's (1: `parent`; as many as there are:
    // `top`), as script sees it: the page's own window in the main frame (and in a frame that
    // left its tree), the same object for the same window every time.
    void pushWindowAbove(int levels);
    // The page goes: from now on proxies of its objects elsewhere answer as a closed window, and
    // the counts its own proxies held on other pages' objects are given back. Called before its
    // heap goes; again, it does nothing.
    void close();
    // Whether other pages may reach into this one now: not closed, its scripts not stopped.
    bool isOpen() const;
    // What the proxies' bookkeeping takes outside the heap (it counts against the page's budget).
    const size_t* nativeBytes() const { return &m_nativeBytes; }
    // The objects of all pages held for other pages' proxies now.
    static size_t exportedObjects();

    class Reference;
    struct Carried;

private:
    // Reading and writing this heap's values: `read` takes the value at `index` out of the heap
    // (an object of its own exported, a proxy of another page's object as that object), `push`
    // puts a carried value in (an object of another page as a proxy of it). Both run on this heap,
    // inside one of its natives or a protected call.
    Carried read(duk_context* c, duk_idx_t index);
    void push(duk_context* c, Carried value);
    Reference exportAt(duk_context* c, duk_idx_t index);
    // One more count on an object exported already (a proxy of it elsewhere is being carried on).
    bool hold(void* object);
    void unhold(void* object, size_t count);
    void dropUnheld();
    void pushProxy(duk_context* c, Reference reference, bool callable);
    // The same, the proxy made last time for that object while it is among those kept.
    void pushKeptProxy(duk_context* c, Reference reference, bool callable);
    void pushForeignWindow(duk_context* c, uint64_t page, int levels);
    void released(uint64_t page, void* object);
    void countNativeBytes();

    // The target of a proxy's trap (at index 0): the windows its page has (null when the page is
    // gone or closed) and the object there.
    struct Target {
        WindowProxies* owner = nullptr;
        void* object = nullptr;
    };
    static Target targetOf(duk_context* c);
    static ScriptOutcome cross(duk_context* c, WindowProxies& owner,
                               const std::function<void(duk_context*)>& work);
    static ScriptOutcome onProperty(duk_context* c, const Target& target, const std::string& key,
                                    const std::function<void(duk_context*)>& operation);
    duk_ret_t callAcross(duk_context* c, bool construct);
    void defineProxyTraps();
    void defineForeignTraps();
    void navigateForeign(duk_context* c, duk_idx_t holder, const std::string& url, bool replace);

    ScriptHeap& m_heap;
    ScriptBindings& m_bindings;
    ScriptHost& m_host;
    uint64_t m_id;
    bool m_closed = false;
    // Objects of this heap held for other pages: the stash's table slot and the count of proxies
    // (and carried values) elsewhere; objects no longer counted, to drop on a later turn.
    struct Export {
        duk_uarridx_t slot = 0;
        size_t count = 0;
    };
    std::unordered_map<void*, Export> m_exports;
    std::vector<duk_uarridx_t> m_freeSlots;
    duk_uarridx_t m_slots = 0;
    std::vector<void*> m_unheld;
    bool m_dropPosted = false;
    // The proxies this heap holds of other pages' objects, by page and object.
    std::map<std::pair<uint64_t, void*>, size_t> m_imports;
    size_t m_imported = 0;
    size_t m_nativeBytes = 0;
    void* m_table = nullptr;   // the stash's table of exported objects
    void* m_windows = nullptr; // the windows above made so far, by page id
    void* m_kept = nullptr;    // the proxies made last, by page and object
    std::deque<std::string> m_keptOrder;
    void* m_handler = nullptr;         // the traps of a proxy of another page's object
    void* m_finalizer = nullptr;       // on a proxy's target
    void* m_foreignWindow = nullptr;   // the traps of a window of another origin
    void* m_foreignLocation = nullptr; // and of its location
    void* m_foreignReplace = nullptr;  // its location's replace()
};

} // namespace WebKit
