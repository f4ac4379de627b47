// The page's objects as script sees them, in the page's heap: one wrapper object per node
// (the same object every time it is asked for, holding its node alive), the document and
// element interfaces, the window as the global object (location, timers, navigator, screen,
// console, the Image constructor, and the windows above it as `parent` and `top`:
// WindowProxies) and events with their listeners, dispatched through the tree to the document
// and the window. A wrapper stays while script can reach it, and always while its node hangs in
// the document, has listeners or is a picture being loaded, so properties script puts on a
// connected node (or on a picture it let go of, until its load event) stay with it; the others
// go with the engine's garbage.
//
// The rest are families of interfaces (BindingFamily), each a class in a file of its own, made and
// installed from the one table in BindingFamilies.cpp when the page first reaches them, in this
// order: scrolling the window (ScrollBindings), atob / btoa (Base64Bindings), animation frames and
// performance.now (AnimationFrames), the document's visibility (PageVisibility), matchMedia
// (MediaQueries), history (PageHistory), video and audio elements (MediaElements), copying,
// positions, selectors and namespaces of nodes (TreeBindings), the DOM's interface objects
// (InterfaceObjects), classList (ClassListBindings), dataset (DatasetBindings), attributes
// (AttributeBindings), focus (FocusBindings), the on… handler properties (HandlerBindings), ranges
// (RangeBindings), DOMParser (ParserBindings), hit tests, client rects and scroll metrics
// (ViewBindings), form controls (FormBindings), XMLHttpRequest (XmlHttpRequestBindings),
// localStorage and sessionStorage (StorageBindings) and canvases (CanvasElements). How a new family
// is added: BindingFamily.h.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/webkit/HtmlParser.h"
#include "platform/webkit/ScriptHeap.h"
#include "platform/webkit/detail/BindingFamily.h"
#include "platform/webkit/detail/FrameCalls.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace CoreGraphics {
class Image;
}

namespace Foundation {
class URL;
}

namespace WebKit {

class Document;
class Element;
class Node;
class Text;
class ScriptHost;
class WindowProxies;

class ScriptBindings {
public:
    // `frame` is for the families that ask the page's frame (FrameCalls), and for them alone.
    ScriptBindings(ScriptHeap& heap, ScriptHost& host, FrameCalls frame);
    ~ScriptBindings();
    ScriptBindings(const ScriptBindings&) = delete;
    ScriptBindings& operator=(const ScriptBindings&) = delete;

    ScriptHeap& heap() { return m_heap; }
    ScriptHost& host() { return m_host; }
    // What the wrappers' bookkeeping takes outside the heap (it counts against the page's budget).
    const size_t* nativeBytes() const { return &m_nativeBytes; }
    // The windows of other pages the page's script reaches; close them before the heap goes.
    WindowProxies& windows() { return *m_windows; }

    // Pushes the node's wrapper (null for no node).
    void pushNode(Node* node);
    // The node a wrapper at `index` stands for, or null for anything else.
    Node* nodeAt(duk_idx_t index) const;
    // The tree changed: wrappers of connected nodes are kept, those of removed ones let go.
    void nodeInserted(Node& node);
    void nodeRemoved(Node& node);

    // Fires a new event at `target` (null: the window) with the listeners' time limits;
    // answers false when a listener prevented its default action.
    // `at` (document coordinates) gives the event its coordinates and, for touch events, a touch
    // (lifted for touchend and touchcancel). `decorate` puts more on the event (at the top of the
    // stack) before it is dispatched.
    // Whether an event of `type` fired at `target` could reach the page's script: a listener of
    // that type was added to something, a handler property of it was set, or the target or a node
    // above it has its handler attribute. One that nothing could hear need not be made: a page of
    // hundreds of pictures hears none of their load events, which would cost it more than the
    // pictures.
    bool mayBeHeard(const Node& target, std::string_view type) const;
    bool fire(Node* target, std::string_view type, bool bubbles, bool cancelable,
              const CoreGraphics::Point* at = nullptr,
              const std::function<void(duk_context*, duk_idx_t event)>& decorate = {});
    // The view's size, its orientation or its pixel ratio changed (media queries' listeners hear it).
    void viewChanged();
    // The frame moved the page to another of its history entries (history.back, the web view's
    // goBack): `stateJSON` is that entry's state ("" for none), then popstate fires.
    void historyMoved(const std::string& stateJSON);
    // The body's handler attributes that are the window's (onload) were set.
    void bodyHandlerChanged(Element& body);
    // The element that has the focus (document.activeElement, unless it is the body), or null.
    Element* focusedElement() const;
    // Moves the focus to `element` (null: nowhere), telling the element that had it (blur, then
    // focusout) and the one that gets it (focus, then focusin), as browsers do; an element out of
    // the page's document takes none.
    void focus(Element* element);
    // Runs the script function of a due timer (after which a one-shot timer is forgotten).
    void runTimer(int id);
    // Forgets a timer's function (the page cancelled it), or every timer's (the page stopped
    // them all).
    void forgetTimer(int id);
    void forgetTimers();
    // A timer of the page's own that native code runs (animation frames, media clocks): its id for
    // the host's startTimer and cancelTimer; `run` when it is due, `gone` when it is cancelled
    // without running (the page stopped its timers, or its run hit the time limit).
    int nativeTimer(std::function<void()> run, std::function<void()> gone);
    // What a canvas element shows now (CanvasElements::pictureOf), for the page's paint.
    std::shared_ptr<const CoreGraphics::Image> canvasPicture(const Element& canvas);
    // Reports a failed entry into script on the console ("error").
    void reportFailure(const ScriptOutcome& outcome, std::string_view where);
    // Fires a new event at `target`, an object of the heap other than a node's wrapper (the window
    // for null; a request), as fire does; `initialise` puts what the event carries on it, the event
    // on top of the stack. Answers false when a listener prevented its default action.
    bool fireAt(void* target, std::string_view type,
                const std::function<void(duk_context*)>& initialise = {});
    // Sets what every event has (its type, whether it bubbles and may be cancelled, its target,
    // phase and time) on the event at `event`, as made or as initEvent sets it again.
    static void initialiseEvent(duk_context* context, duk_idx_t event, std::string_view type, bool bubbles,
                                bool cancelable);
    // An event's constructor (`new Event(type, {bubbles, cancelable})`, its arguments at 0 and 1):
    // initialises the event at `event` from them, untrusted, as every event script makes.
    static void initialiseMadeEvent(duk_context* context, duk_idx_t event);
    // Whether the event at `event` came from the user (the page's own events) or from script (an
    // event it made): its isTrusted, which script cannot change. Only the user's touches give a
    // page its transient activation, whatever events script dispatches.
    static void markTrusted(duk_context* context, duk_idx_t event, bool trusted);
    // Pushes a handler function compiled from attribute code; false (nothing pushed) when
    // it does not compile, which is reported.
    bool pushHandler(const std::string& name, std::string_view code);
    // Defines addEventListener, removeEventListener and dispatchEvent on the object on top of the
    // stack (an interface's prototype).
    void defineEventTarget();
    // Defines the window's `name` (an interface that not every page uses) as what `make` pushes,
    // made when script first reads it: until then it costs the page nothing but the name. Script may
    // set it before, as any of the window's properties. The name enumerates as `enumerable` says.
    void defineLazily(const char* name, std::function<void(duk_context*)> make, bool enumerable = false);
    // Runs `work` on a later turn of the main loop, once the pages' turn is free (PageTurn), unless
    // `owner` has gone by then: what the page hears of the world (an answer, another page's change)
    // comes as its timers do.
    static void later(const std::shared_ptr<int>& owner, std::function<void()> work);

    // The prototypes of the wrappers (and of the Image constructor's objects) and of events. Links
    // are a and area elements; Svg is for the elements of inline SVG (in SVG's namespace, or the
    // parser's elements inside an <svg>).
    enum class Prototype : uint8_t {
        Node,
        Element,
        Image,
        Media,
        Canvas,
        CharacterData,
        Document,
        Event,
        Link,
        Form,
        FieldSet,
        Svg
    };
    // The prototype's object, for a family adding to it in its install().
    void* prototype(Prototype which) const;
    // Pushes the prototype for script to reach (an interface object's `prototype`), every family
    // that adds to it installed first.
    void pushPrototype(Prototype which);
    // The family of type F (BindingFamilies.cpp), installed first if it was not; and the family if
    // it is installed, else null.
    template <class F> F& family() { return static_cast<F&>(installFamily(typeid(F))); }
    template <class F> F* installedFamily() const { return static_cast<F*>(familyIfInstalled(typeid(F))); }

    // Pushes a new object (a plain one, or one without a prototype) that the heap keeps for the
    // page's life, in the stash under `name`; answers it.
    enum class Stashed { Object, Bare, Array };
    void* stashObject(const char* name, Stashed kind = Stashed::Object);

    // Definition helpers shared by the binding files. Natives throw DomError for script
    // exceptions named as the DOM names them (TypeError and RangeError included): that is how a
    // binding raises an error.
    void method(duk_idx_t object, const char* name, ScriptHeap::Native native,
                duk_idx_t argumentCount = DUK_VARARGS);
    // A table of methods, defined in order on the object on top of the stack.
    struct Method {
        const char* name;
        duk_idx_t argumentCount;
        ScriptHeap::Native native;
    };
    void methods(std::initializer_list<Method> table);
    // A table of methods at namespace scope, each a function of the family that defines them:
    // defined in order on the object on top of the stack, for `owner`.
    template <class Owner> struct MethodOf {
        const char* name;
        duk_idx_t argumentCount;
        duk_ret_t (*call)(Owner&, duk_context*);
    };
    template <class Owner, size_t N> void methods(Owner& owner, const MethodOf<Owner> (&table)[N])
    {
        for (const MethodOf<Owner>& row : table)
            method(
                -1, row.name, [&owner, call = row.call](duk_context* c) { return call(owner, c); },
                row.argumentCount);
    }
    // The same for a table of the family's own member functions (a static member of the family,
    // defined in its file).
    template <class Owner> struct MemberMethodOf {
        const char* name;
        duk_idx_t argumentCount;
        duk_ret_t (Owner::*call)(duk_context*);
    };
    template <class Owner, size_t N> void methods(Owner& owner, const MemberMethodOf<Owner> (&table)[N])
    {
        for (const MemberMethodOf<Owner>& row : table)
            method(
                -1, row.name, [&owner, call = row.call](duk_context* c) { return (owner.*call)(c); },
                row.argumentCount);
    }
    // A table of accessors at namespace scope (setter null for a read-only one), likewise.
    template <class Owner> struct AccessorOf {
        const char* name;
        duk_ret_t (*get)(Owner&, duk_context*);
        duk_ret_t (*set)(Owner&, duk_context*);
    };
    template <class Owner, size_t N> void accessors(Owner& owner, const AccessorOf<Owner> (&table)[N])
    {
        for (const AccessorOf<Owner>& row : table) {
            ScriptHeap::Native setter;
            if (row.set)
                setter = [&owner, set = row.set](duk_context* c) { return set(owner, c); };
            accessor(
                -1, row.name, [&owner, get = row.get](duk_context* c) { return get(owner, c); },
                std::move(setter));
        }
    }
    void accessor(duk_idx_t object, const char* name, ScriptHeap::Native getter,
                  ScriptHeap::Native setter = {});
    // Defines the interface object `name` on the object on top of the stack (the window), for
    // pages that test what they were given (`instanceof`, `typeof`): a function script cannot
    // call or construct, as in browsers, whose prototype is `prototype`; not enumerable, as the
    // window's interfaces are not.
    void defineInterface(const char* name, void* prototype);
    // Gives the object on top of the stack the name Object.prototype.toString says of the
    // objects it is the prototype of ("[object MouseEvent]").
    static void putToStringTag(duk_context* context, const char* name);
    // The node `this` stands for; a TypeError for anything else.
    Node& thisNode(duk_context* context) const;
    Element& thisElement(duk_context* context) const;
    Text& thisText(duk_context* context) const;
    Document& thisDocument(duk_context* context) const;
    // Whether `this` is the page's own document (not one its script made).
    bool isPageDocument(duk_context* context) const;
    // A document made for the page's script (DOMParser, createHTMLDocument), kept while script
    // can reach it or any of its nodes; its nodes count with the page's.
    Document& makeDocument(std::string url);
    // Parse limits for markup script hands over: cut off when the running entry's time is up.
    ParseLimits scriptParseLimits() const;
    // Pushes a plain array of the nodes' wrappers.
    void pushNodeList(const std::vector<Node*>& nodes);
    // A node with listeners keeps its wrapper (and so them) for as long as the page lives.
    void keepForListeners(Node& node);
    // A listener or a handler property of `type` was given to something of the page.
    void heardOf(std::string_view type) { m_heardTypes.emplace(type); }
    // A picture being loaded keeps its wrapper (its onload, onerror and listeners) until its load
    // ends, even while nothing else holds it: `hold` once for each load, and once more false.
    void holdWhileLoading(Node& node, bool hold);
    // The node the wrapper at `index` stands for; a TypeError for anything else.
    Node& requireNode(duk_context* context, duk_idx_t index) const;
    // The prototypes the binding families add to (prototype()).
    void* nodePrototype() const { return m_nodeProto; }
    void* elementPrototype() const { return m_elementProto; }
    void* characterDataPrototype() const { return m_characterDataProto; }
    void* documentPrototype() const { return m_documentProto; }
    void* mediaPrototype() const { return m_mediaProto; }
    void* imagePrototype() const { return m_imageProto; }
    void* canvasPrototype() const { return m_canvasProto; }
    void* eventPrototype() const { return m_eventProto; }
    // When the page's bindings were made, on Foundation::Clock::monotonic (performance.now()'s
    // origin).
    double began() const { return m_began; }
    // The node whose wrapper stands at `holder` under the hidden key `key` (a view's, an Attr's):
    // a TypeError ("Illegal invocation") for anything else.
    Element& elementUnder(duk_context* context, duk_idx_t holder, const char* key) const;
    static void pushString(duk_context* context, std::string_view text);
    // A DOMRect of `box` (x, y, width, height and its four sides), as a client rect.
    static void pushClientRect(duk_context* context, const CoreGraphics::Rect& box);
    // Pushes `this` of an event target's method or accessor; a bare call (`addEventListener(...)`,
    // `onload = ...`) means the window.
    static void pushThisTarget(duk_context* context);
    // ToString of an argument.
    static std::string stringArgument(duk_context* context, duk_idx_t index);
    // The origin of a page at `url` as its location.origin gives it: "scheme://host[:port]" in lower
    // case without the scheme's own port, or "null" for an address of no host or not of the web's
    // schemes (UrlParts::origin).
    static std::string originOf(const Foundation::URL& url);

private:
    struct Wrapper {
        std::shared_ptr<Node> node;
        void* object = nullptr;
        duk_uarridx_t pinSlot = 0; // its place in the pin table while held
        bool pinned = false;       // held by the stash while connected
        bool listened = false;     // held by the stash for good: it has listeners
        int loads = 0;             // held by the stash while its picture loads
    };

    void makePrototypes();
    // The prototype of a node's wrapper.
    static Prototype prototypeOf(const Node& node);
    // The page's own interfaces: the window's with the page; a prototype's when the page first
    // reaches it (defineOwn), before the families on it.
    void installWindow();
    void installLocation();
    void installTimers();
    void installEvents();
    void installImage();
    void defineOwn(Prototype prototype);
    void installNode();
    void installCharacterData();
    void installElement();
    void installDocument();
    void installStyle();
    void installImageElement();
    // The families (BindingFamilies.cpp): the window's names of each, as getters that install it,
    // and what a family defines on the window with the page.
    void prepareFamilies();
    BindingFamily& installFamily(const std::type_info& type);
    void installFamily(size_t row);
    // A window name of a family that the page took before the family was installed: deleted, or
    // holding a value of the page's.
    struct TakenName {
        std::string name;
        bool deleted;
    };
    // The row's names the page took; pushes the values of those not deleted, in order.
    std::vector<TakenName> takenNames(size_t row, duk_idx_t global);
    // Whether the property descriptor at `descriptor` is a family's window name not installed yet.
    bool isLazyDescriptor(duk_idx_t descriptor);
    BindingFamily* familyIfInstalled(const std::type_info& type) const;
    // The wrapper of a node on `prototype` is made: the families on its chain are installed.
    void reach(Prototype prototype);
    // The prototypes that come with `prototype` when it is reached: those above it, and those of
    // every family that adds to one of them, and so on.
    static uint32_t reachedWith(Prototype prototype);
    // The getter and setter of a family's window name not installed yet (the name is their key).
    duk_ret_t readLazyName(duk_context* context);
    duk_ret_t writeLazyName(duk_context* context);
    // The pieces of the set-up, each defining its properties on the object on top of the stack.
    void defineNodeRelatives();
    void defineNodeFacts();
    void defineTreeMethods();
    void defineNodeQueries();
    void defineCharacterData();
    void defineElementContent();
    void defineElementGeometry();
    void defineAttributeMethods();
    void defineElementActions();
    void defineDocumentFacts();
    void defineDocumentFactories();
    void defineStyleHandler();
    void defineStyleMethods();
    void defineStyleAccessor(void* styleMethods);
    Element& styleOwner(duk_context* context, duk_idx_t holder) const;
    void defineEventMethods();
    void defineTouchHandlers();
    void defineLocationAccessor();
    // What assigning an address to a location does: the page goes there (in place of the
    // history's entry with `replace`).
    ScriptHeap::Native navigation(bool replace);
    void defineEventConstructor();
    void defineNavigatorAndScreen();
    void defineViewportFacts();
    void defineConsoleAndDialogs();
    void defineComputedStyle();

    // Holds the wrapper in the pin table while its node is connected, has listeners or loads.
    void pin(Wrapper& wrapper, bool connected, bool listened, int loads);
    void updatePins(Node& node, bool connected);
    // Runs native work on the heap in a protected call: an engine error (out of memory)
    // is reported instead of ending the process.
    bool protect(const std::function<void()>& work);
    void pushStyle(Element& element);
    void pushEvent(std::string_view type, bool bubbles, bool cancelable);
    // Whether dispatching an event of `type` at `target` could reach anything of script's: what
    // mayBeHeard says, a wrapper on its path (which may hold a handler property of its own), or
    // the window's handler of a bubbling event.
    bool mayBeHeardOnPath(const Node& target, std::string_view type, bool bubbles);
    // Dispatches the event at the top of the stack to the target (wrapper or window)
    // below it; pops both, answers whether its default action may run.
    bool dispatch();
    void invokeListeners(duk_idx_t target, duk_idx_t event, int phase);
    void callHandler(duk_idx_t target, duk_idx_t event);
    void runTimerFunction(int id, bool repeats);
    void replaceTimerFunctions();
    void releaseWrapper(const Node* node, void* object);
    // Lets go of the documents script made whose nodes it can no longer reach.
    void pruneDocuments();
    void countNativeBytes();

    ScriptHeap& m_heap;
    ScriptHost& m_host;
    FrameCalls m_frame;
    duk_context* m_context;
    // Documents script made; declared before the wrappers, which go first.
    std::vector<std::shared_ptr<Document>> m_documents;
    size_t m_documentsPruneAt = 16;
    std::weak_ptr<Node> m_focused;
    std::unordered_map<const Node*, Wrapper> m_wrappers;
    std::unordered_set<std::string> m_heardTypes; // of listeners and handler properties ever given
    void* m_nodeProto = nullptr;
    void* m_elementProto = nullptr;
    void* m_imageProto = nullptr; // img elements', the Image constructor's prototype
    void* m_mediaProto = nullptr; // video and audio elements'
    void* m_canvasProto = nullptr;
    void* m_characterDataProto = nullptr;
    void* m_documentProto = nullptr;
    void* m_eventProto = nullptr;
    void* m_linkProto = nullptr;
    void* m_formProto = nullptr; // its wrappers are proxies (FormCollections)
    void* m_fieldSetProto = nullptr;
    void* m_svgProto = nullptr;
    void* m_finalizer = nullptr;
    void* m_styleHandler = nullptr;
    // The wrappers the stash holds: a dense array whose free places are reused, so that pinning
    // and unpinning a node costs the same however many are held.
    void* m_pins = nullptr;
    duk_uarridx_t m_pinSlots = 0; // places the table has had
    std::vector<duk_uarridx_t> m_freePinSlots;
    size_t m_nativeBytes = 0;
    void* m_timerFunctions = nullptr;
    void* m_location = nullptr;
    int m_nextTimer = 1;
    std::unordered_map<int, bool> m_timerRepeats;
    std::unique_ptr<WindowProxies> m_windows;
    struct NativeTimer {
        std::function<void()> run;
        std::function<void()> gone;
    };
    std::unordered_map<int, NativeTimer> m_nativeTimers; // by their ids, below zero
    double m_began;
    // The families by their rows in the table (null until installed), the prototypes reached, and
    // the window's names of the families not installed yet, by name: their rows.
    std::vector<std::unique_ptr<BindingFamily>> m_families;
    std::vector<bool> m_making; // a family's constructor runs (it may reach itself)
    uint32_t m_reached = 0;
    std::unordered_map<std::string, size_t> m_lazyNames;
    void* m_lazyGetter = nullptr; // the getter they share (the global's accessors hold it)
};

} // namespace WebKit
