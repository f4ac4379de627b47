#include "platform/webkit/detail/ScriptBindings.h"

#include "platform/foundation/Dispatch.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/AnimationFrames.h"
#include "platform/webkit/detail/CanvasElements.h"
#include "platform/webkit/detail/MediaElements.h"
#include "platform/webkit/detail/MediaQueries.h"
#include "platform/webkit/detail/PageHistory.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/StorageBindings.h"
#include "platform/webkit/detail/WindowProxies.h"
#include "platform/webkit/detail/XmlHttpRequestBindings.h"

#include <algorithm>
#include <unordered_set>

namespace WebKit {

namespace {

constexpr const char* NodeKey = DUK_HIDDEN_SYMBOL("node");

// The legacy code of a DOM exception by its name (0 for names that have none), which pages test as
// often as the name (`e.code == 22`).
int domErrorCode(std::string_view name)
{
    static constexpr std::pair<std::string_view, int> Codes[] = {
        {"IndexSizeError", 1},
        {"HierarchyRequestError", 3},
        {"WrongDocumentError", 4},
        {"InvalidCharacterError", 5},
        {"NoModificationAllowedError", 7},
        {"NotFoundError", 8},
        {"NotSupportedError", 9},
        {"InvalidStateError", 11},
        {"SyntaxError", 12},
        {"NamespaceError", 14},
        {"InvalidAccessError", 15},
        {"SecurityError", 18},
        {"NetworkError", 19},
        {"AbortError", 20},
        {"QuotaExceededError", 22},
        {"TimeoutError", 23},
        {"DataCloneError", 25},
    };
    for (const auto& [known, code] : Codes)
        if (known == name)
            return code;
    return 0;
}

[[noreturn]] void throwDomError(duk_context* context, const DomError& error)
{
    if (error.name() == "TypeError")
        duk_error_raw(context, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "%s", error.what());
    duk_push_error_object(context, DUK_ERR_ERROR, "%s", error.what());
    duk_push_string(context, error.name().c_str());
    duk_put_prop_string(context, -2, "name");
    if (int code = domErrorCode(error.name())) {
        duk_push_int(context, code);
        duk_put_prop_string(context, -2, "code");
    }
    duk_throw(context);
    __builtin_unreachable();
}

ScriptHeap::Native guarded(ScriptHeap::Native native)
{
    return [native = std::move(native)](duk_context* context) -> duk_ret_t {
        try {
            return native(context);
        } catch (const DomError& error) {
            throwDomError(context, error);
        }
    };
}

} // namespace

ScriptBindings::ScriptBindings(ScriptHeap& heap, ScriptHost& host)
    : m_heap(heap), m_host(host), m_context(heap.context())
{
    makePrototypes();
    m_windows = std::make_unique<WindowProxies>(m_heap, *this, m_host);
    installNode();
    installElement();
    installDocument();
    installStyle();
    installEvents();
    installWindow();
    installLocation();
    installTimers();
    installImage();
    installScrolling();
    installBase64();
    m_frames = std::make_unique<AnimationFrames>(*this);
    m_mediaQueries = std::make_unique<MediaQueries>(*this);
    m_history = std::make_unique<PageHistory>(*this);
    m_media = std::make_unique<MediaElements>(*this);
    installTree();
    installAttributes();
    installFocus();
    installHandlers();
    installRanges();
    installParsers();
    installView();
    installForms();
    m_requests = std::make_unique<XmlHttpRequestBindings>(*this);
    m_storage = std::make_unique<StorageBindings>(*this);
    m_canvases = std::make_unique<CanvasElements>(*this);
    // What the canvases keep counts against the page's budget with its heap.
    m_heap.countAlso(m_canvases->memoryBytes());
}

ScriptBindings::~ScriptBindings() = default;

void ScriptBindings::makePrototypes()
{
    duk_context* c = m_context;
    duk_push_heap_stash(c);
    auto keep = [&](const char* name, void* parent, bool bare) {
        if (bare)
            duk_push_bare_object(c);
        else
            duk_push_object(c);
        if (parent) {
            duk_push_heapptr(c, parent);
            duk_set_prototype(c, -2);
        }
        void* object = duk_get_heapptr(c, -1);
        duk_put_prop_string(c, -2, name);
        return object;
    };
    m_nodeProto = keep("nodeProto", nullptr, false);
    m_elementProto = keep("elementProto", m_nodeProto, false);
    m_imageProto = keep("imageProto", m_elementProto, false);
    m_mediaProto = keep("mediaProto", m_elementProto, false);
    m_canvasProto = keep("canvasProto", m_elementProto, false);
    m_characterDataProto = keep("characterDataProto", m_nodeProto, false);
    m_documentProto = keep("documentProto", m_nodeProto, false);
    m_eventProto = keep("eventProto", nullptr, false);
    duk_push_array(c);
    m_pins = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "pins");
    m_timerFunctions = keep("timers", nullptr, true);
    m_heap.pushFunction(
        [this](duk_context* context) {
            releaseWrapper(nodeAt(0), duk_get_heapptr(context, 0));
            return duk_ret_t(0);
        },
        2);
    m_finalizer = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "finalizer");
    duk_pop(c);
}

void ScriptBindings::later(const std::shared_ptr<int>& owner, std::function<void()> work)
{
    Dispatch::Queue::main().async([alive = std::weak_ptr<int>(owner), work = std::move(work)] {
        if (alive.expired())
            return;
        if (!PageTurn::isTaken()) {
            work();
            return;
        }
        PageTurn::whenFree([alive, work] {
            if (!alive.expired())
                work();
        });
    });
}

namespace {

// The window's `name` becomes a plain property holding the value at `value`.
void settleGlobal(duk_context* c, const char* name, duk_idx_t value)
{
    value = duk_normalize_index(c, value);
    duk_push_global_object(c);
    duk_push_string(c, name);
    duk_dup(c, value);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_pop(c);
}

} // namespace

void ScriptBindings::defineLazily(const char* name, std::function<void(duk_context*)> make)
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    duk_push_string(c, name);
    m_heap.pushFunction(
        [name, make = std::move(make)](duk_context* c) {
            make(c);
            settleGlobal(c, name, -1);
            return duk_ret_t(1);
        },
        0);
    m_heap.pushFunction(
        [name](duk_context* c) {
            settleGlobal(c, name, 0);
            return duk_ret_t(0);
        },
        1);
    duk_def_prop(c, -4,
                 DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE);
    duk_pop(c);
}

void ScriptBindings::method(duk_idx_t object, const char* name, ScriptHeap::Native native,
                            duk_idx_t argumentCount)
{
    m_heap.defineFunction(object, name, guarded(std::move(native)), argumentCount);
}

void ScriptBindings::methods(std::initializer_list<Method> table)
{
    for (const Method& entry : table)
        method(-1, entry.name, entry.native, entry.argumentCount);
}

void ScriptBindings::accessor(duk_idx_t object, const char* name, ScriptHeap::Native getter,
                              ScriptHeap::Native setter)
{
    duk_context* c = m_context;
    object = duk_normalize_index(c, object);
    duk_push_string(c, name);
    m_heap.pushFunction(guarded(std::move(getter)), 0);
    duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_SET_ENUMERABLE;
    if (setter) {
        m_heap.pushFunction(guarded(std::move(setter)), 1);
        flags |= DUK_DEFPROP_HAVE_SETTER;
    }
    duk_def_prop(c, object, flags);
}

void ScriptBindings::pushNode(Node* node)
{
    duk_context* c = m_context;
    if (!node) {
        duk_push_null(c);
        return;
    }
    if (auto it = m_wrappers.find(node); it != m_wrappers.end()) {
        // Also rescues a wrapper whose finalizer is pending: it stays the node's wrapper.
        duk_push_heapptr(c, it->second.object);
        return;
    }
    duk_push_object(c);
    void* prototype = m_nodeProto;
    if (node->isElement()) {
        auto* element = static_cast<Element*>(node);
        prototype = element->hasTag("img")                                 ? m_imageProto
                    : element->hasTag("video") || element->hasTag("audio") ? m_mediaProto
                    : element->hasTag("canvas")                            ? m_canvasProto
                                                                           : m_elementProto;
    } else if (node->type() == Node::Type::Document)
        prototype = m_documentProto;
    else if (node->type() == Node::Type::Text || node->type() == Node::Type::Comment)
        prototype = m_characterDataProto;
    duk_push_heapptr(c, prototype);
    duk_set_prototype(c, -2);
    duk_push_pointer(c, node);
    duk_put_prop_string(c, -2, NodeKey);
    duk_push_heapptr(c, m_finalizer);
    duk_set_finalizer(c, -2);
    Wrapper& wrapper = m_wrappers[node];
    wrapper.node = node->shared_from_this();
    wrapper.object = duk_get_heapptr(c, -1);
    countNativeBytes();
    // Held while in the page's document (not in a document its script made, which nothing shows).
    if (node->document() == &m_host.document() && m_host.document().isConnected(*node))
        pin(wrapper, true, false, 0);
}

Node* ScriptBindings::nodeAt(duk_idx_t index) const
{
    if (!duk_is_object(m_context, index))
        return nullptr;
    duk_get_prop_string(m_context, index, NodeKey);
    auto* node = static_cast<Node*>(duk_get_pointer(m_context, -1));
    duk_pop(m_context);
    return node;
}

Node& ScriptBindings::thisNode(duk_context* context) const
{
    duk_push_this(context);
    Node* node = nodeAt(-1);
    duk_pop(context);
    if (!node)
        duk_error_raw(context, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "Not a node");
    return *node;
}

Element& ScriptBindings::thisElement(duk_context* context) const
{
    Node& node = thisNode(context);
    if (!node.isElement())
        duk_error_raw(context, DUK_ERR_TYPE_ERROR, __FILE__, __LINE__, "Not an element");
    return static_cast<Element&>(node);
}

void ScriptBindings::pushNodeList(const std::vector<Node*>& nodes)
{
    duk_context* c = m_context;
    duk_idx_t list = duk_push_array(c);
    for (size_t i = 0; i < nodes.size(); ++i) {
        pushNode(nodes[i]);
        duk_put_prop_index(c, list, static_cast<duk_uarridx_t>(i));
    }
}

void ScriptBindings::pin(Wrapper& wrapper, bool connected, bool listened, int loads)
{
    bool held = wrapper.pinned || wrapper.listened || wrapper.loads > 0;
    bool hold = connected || listened || loads > 0;
    duk_context* c = m_context;
    if (hold && !held) {
        // The place is taken only once the table holds the wrapper: growing the table may fail.
        duk_uarridx_t slot = m_freePinSlots.empty() ? m_pinSlots : m_freePinSlots.back();
        duk_push_heapptr(c, m_pins);
        duk_push_heapptr(c, wrapper.object);
        duk_put_prop_index(c, -2, slot);
        duk_pop(c);
        if (m_freePinSlots.empty())
            ++m_pinSlots;
        else
            m_freePinSlots.pop_back();
        wrapper.pinSlot = slot;
    }
    wrapper.pinned = connected;
    wrapper.listened = listened;
    wrapper.loads = loads;
    if (held && !hold) {
        duk_uarridx_t slot = wrapper.pinSlot;
        m_freePinSlots.push_back(slot);
        duk_push_heapptr(c, m_pins);
        duk_push_undefined(c);
        // May finalize the wrapper at once, which forgets `wrapper`: nothing touches it after.
        duk_put_prop_index(c, -2, slot);
        duk_pop(c);
    }
}

void ScriptBindings::keepForListeners(Node& node)
{
    if (auto it = m_wrappers.find(&node); it != m_wrappers.end())
        pin(it->second, it->second.pinned, true, it->second.loads);
}

void ScriptBindings::holdWhileLoading(Node& node, bool hold)
{
    auto it = m_wrappers.find(&node);
    if (it == m_wrappers.end())
        return; // no script object to keep (one made meanwhile was not held for the load)
    protect([&] {
        if (auto again = m_wrappers.find(&node); again != m_wrappers.end())
            pin(again->second, again->second.pinned, again->second.listened,
                std::max(0, again->second.loads + (hold ? 1 : -1)));
    });
}

void ScriptBindings::nodeInserted(Node& node)
{
    updatePins(node, true);
}

void ScriptBindings::nodeRemoved(Node& node)
{
    updatePins(node, false);
}

void ScriptBindings::updatePins(Node& node, bool connected)
{
    if (m_wrappers.empty()) // no node has a script object: nothing to pin or unpin
        return;
    std::vector<const Node*> wrapped;
    node.forEachInclusive([&](Node& inside) {
        if (m_wrappers.count(&inside))
            wrapped.push_back(&inside);
        return true;
    });
    if (wrapped.empty())
        return;
    protect([&] {
        for (const Node* inside : wrapped)
            if (auto it = m_wrappers.find(inside); it != m_wrappers.end())
                pin(it->second, connected, it->second.listened, it->second.loads);
    });
}

bool ScriptBindings::protect(const std::function<void()>& work)
{
    std::string error;
    if (m_heap.protect([&](duk_context*) { work(); }, &error))
        return true;
    m_host.console("error", error);
    return false;
}

void ScriptBindings::releaseWrapper(const Node* node, void* object)
{
    auto it = m_wrappers.find(node);
    if (it != m_wrappers.end() && it->second.object == object) {
        m_wrappers.erase(it);
        countNativeBytes();
        if (m_canvases)
            m_canvases->wrapperReleased(node);
    }
}

Document& ScriptBindings::makeDocument(std::string url)
{
    if (m_documents.size() >= m_documentsPruneAt)
        pruneDocuments();
    m_documents.push_back(std::make_shared<Document>(std::move(url), m_host.document()));
    countNativeBytes();
    return *m_documents.back();
}

void ScriptBindings::pruneDocuments()
{
    // Every node of a tree belongs to the tree's document, and a tree out of the page's document
    // lives only while script holds one of its nodes: a document none of whose nodes has a
    // wrapper (itself included) is out of script's reach, and goes with what it holds.
    std::unordered_set<const Document*> reached;
    for (const auto& [node, wrapper] : m_wrappers)
        reached.insert(node->document());
    std::erase_if(m_documents, [&](const auto& document) { return !reached.count(document.get()); });
    // Pruning again only once as many more were made keeps the walks' cost in proportion.
    m_documentsPruneAt = std::max<size_t>(16, 2 * m_documents.size());
    countNativeBytes();
}

ParseLimits ScriptBindings::scriptParseLimits() const
{
    ParseLimits limits;
    limits.stop = [&heap = m_heap] { return heap.pastDeadline(); };
    return limits;
}

void ScriptBindings::countNativeBytes()
{
    // A wrapper's entry in the map with the map's link and bucket, and the allocator's header.
    constexpr size_t PerWrapper = sizeof(decltype(m_wrappers)::value_type) + 2 * sizeof(void*) + 16;
    m_nativeBytes = m_wrappers.size() * PerWrapper + m_freePinSlots.capacity() * sizeof(duk_uarridx_t) +
                    m_documents.capacity() * sizeof(std::shared_ptr<Document>);
}

void ScriptBindings::viewChanged()
{
    m_mediaQueries->viewChanged();
}

void ScriptBindings::historyMoved(const std::string& stateJSON)
{
    m_history->moved(stateJSON);
}

std::shared_ptr<const CoreGraphics::Image> ScriptBindings::canvasPicture(const Element& canvas)
{
    return m_canvases->pictureOf(canvas);
}

void ScriptBindings::reportFailure(const ScriptOutcome& outcome, std::string_view where)
{
    if (outcome.ok || outcome.refused)
        return;
    // A stop is said once, where it is decided: the heap's line, or its page's (with the one
    // message of the page's console).
    if (outcome.stopped || outcome.outOfMemory)
        return;
    m_host.console("error", std::string(where) + ": " + outcome.error);
}

std::string ScriptBindings::stringArgument(duk_context* context, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_to_lstring(context, index, &length);
    return std::string(text, length);
}

} // namespace WebKit
