#include "platform/webkit/detail/ScriptBindings.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/webkit/Document.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/BindingFamilies.h"
#include "platform/webkit/detail/CanvasElements.h"
#include "platform/webkit/detail/FormCollections.h"
#include "platform/webkit/detail/HiddenKeys.h"
#include "platform/webkit/detail/PageHistory.h"
#include "platform/webkit/detail/ScriptHost.h"
#include "platform/webkit/detail/WindowProxies.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace WebKit {

namespace {

constexpr uint32_t bit(ScriptBindings::Prototype prototype)
{
    return uint32_t(1) << unsigned(prototype);
}

// The prototype a wrapper's prototype inherits from, if it is one of ours.
std::optional<ScriptBindings::Prototype> parentOf(ScriptBindings::Prototype prototype)
{
    using Prototype = ScriptBindings::Prototype;
    switch (prototype) {
    case Prototype::Node:
    case Prototype::Event:
        return std::nullopt;
    case Prototype::Element:
    case Prototype::CharacterData:
    case Prototype::Document:
        return Prototype::Node;
    case Prototype::Image:
    case Prototype::Media:
    case Prototype::Canvas:
    case Prototype::Link:
    case Prototype::Form:
    case Prototype::FieldSet:
    case Prototype::Svg:
        return Prototype::Element;
    }
    return std::nullopt;
}

} // namespace

ScriptBindings::ScriptBindings(ScriptHeap& heap, ScriptHost& host, FrameCalls frame)
    : m_heap(heap), m_host(host), m_frame(frame), m_context(heap.context()),
      m_began(Foundation::Clock::monotonic()), m_families(detail::bindingFamilyRows().size()),
      m_making(m_families.size())
{
    // Only the window's interfaces are made with the page: the window's `document`, its interface
    // objects and the Image constructor are made when script first reads them, and the nodes'
    // prototypes, with their families, when script first reaches them, so a page whose scripts
    // never reach the DOM pays for none of them.
    makePrototypes();
    m_windows = std::make_unique<WindowProxies>(m_heap, *this, m_host);
    installEvents();
    installWindow();
    installLocation();
    installTimers();
    installImage();
    prepareFamilies();
}

// The families go before the rest: what they hold may reach into the bindings as it goes.
ScriptBindings::~ScriptBindings()
{
    for (auto it = m_families.rbegin(); it != m_families.rend(); ++it)
        it->reset();
}

void ScriptBindings::prepareFamilies()
{
    const auto rows = detail::bindingFamilyRows();
    duk_context* c = m_context;
    // One getter and one setter stand for every name not installed yet: the engine hands them the
    // name.
    duk_push_global_object(c);
    m_heap.pushFunction([this](duk_context* c) { return readLazyName(c); }, 1);
    m_lazyGetter = duk_get_heapptr(c, -1);
    m_heap.pushFunction([this](duk_context* c) { return writeLazyName(c); }, 2);
    // In the table's order, so that the window's names stand in the order they always did.
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row].defineOnWindow)
            rows[row].defineOnWindow(*this);
        std::string_view names = rows[row].windowNames;
        while (!names.empty()) {
            const size_t end = std::min(names.find(' '), names.size());
            std::string_view name = names.substr(0, end);
            names.remove_prefix(std::min(end + 1, names.size()));
            const bool hidden = name.front() == '-';
            if (hidden)
                name.remove_prefix(1);
            m_lazyNames.emplace(std::string(name), row);
            duk_push_lstring(c, name.data(), name.size());
            duk_dup(c, -3);
            duk_dup(c, -3);
            duk_def_prop(c, -6,
                         DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                             (hidden ? DUK_DEFPROP_CLEAR_ENUMERABLE : DUK_DEFPROP_SET_ENUMERABLE));
        }
    }
    duk_pop_3(c);
}

uint32_t ScriptBindings::reachedWith(Prototype prototype)
{
    const auto rows = detail::bindingFamilyRows();
    uint32_t reached = bit(prototype);
    for (uint32_t before = 0; before != reached;) {
        before = reached;
        for (uint32_t prototypes = reached, which = 0; prototypes; prototypes >>= 1, ++which)
            if (prototypes & 1)
                if (auto parent = parentOf(Prototype(which)))
                    reached |= bit(*parent);
        for (const detail::BindingFamilyRow& row : rows)
            if (row.prototypes & reached)
                reached |= row.prototypes;
    }
    return reached;
}

void ScriptBindings::reach(Prototype prototype)
{
    if (m_reached & bit(prototype))
        return;
    // Everything that comes with it is marked reached before the first family installs, and the
    // families are installed in the table's order: each prototype gets its families' properties
    // in the same order whichever of them the page reached first.
    const uint32_t reached = reachedWith(prototype) & ~m_reached;
    m_reached |= reached;
    for (uint32_t prototypes = reached, which = 0; prototypes; prototypes >>= 1, ++which)
        if (prototypes & 1)
            defineOwn(Prototype(which));
    const auto rows = detail::bindingFamilyRows();
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row].prototypes & reached)
            installFamily(row);
}

void ScriptBindings::defineOwn(Prototype prototype)
{
    switch (prototype) {
    case Prototype::Node:
        installNode();
        break;
    case Prototype::CharacterData:
        installCharacterData();
        break;
    case Prototype::Element:
        installElement();
        installStyle();
        break;
    case Prototype::Document:
        installDocument();
        break;
    case Prototype::Image:
        installImageElement();
        break;
    default:
        break; // the others have only what their families define
    }
}

void ScriptBindings::installFamily(size_t row)
{
    if (m_families[row])
        return;
    const detail::BindingFamilyRow& entry = detail::bindingFamilyRows()[row];
    // The families on its prototypes come with it, in the table's order (so their properties
    // enumerate as they always do); it may be one of them.
    for (uint32_t prototypes = entry.prototypes & ~m_reached, which = 0; prototypes;
         prototypes >>= 1, ++which)
        if (prototypes & 1)
            reach(Prototype(which));
    if (m_families[row] || m_making[row])
        return;
    // Made, then installed: a name of its own it puts on the window while it installs is its
    // value from then on.
    m_making[row] = true;
    m_families[row] = entry.make(*this, m_frame);
    m_making[row] = false;
    duk_context* c = m_context;
    duk_push_global_object(c);
    const duk_idx_t global = duk_get_top_index(c);
    const std::vector<TakenName> taken = takenNames(row, global);
    m_families[row]->install();
    // A name the page took for its own before the family came (declared a function of that name,
    // deleted it) stays the page's, as it would had the family been there first.
    duk_idx_t value = global + 1;
    for (const TakenName& name : taken) {
        if (name.deleted) {
            duk_del_prop_string(c, global, name.name.c_str());
            continue;
        }
        duk_push_string(c, name.name.c_str());
        duk_dup(c, value++);
        duk_def_prop(c, global, DUK_DEFPROP_HAVE_VALUE);
    }
    // Its names are its own now (a name it did not define reads as nothing).
    std::erase_if(m_lazyNames, [&](const auto& name) {
        if (name.second != row)
            return false;
        duk_push_string(c, name.first.c_str());
        duk_get_prop_desc(c, global, 0);
        const bool stillLazy = duk_is_object(c, -1) && isLazyDescriptor(-1);
        duk_pop(c);
        if (stillLazy)
            duk_del_prop_string(c, global, name.first.c_str());
        return true;
    });
    duk_set_top(c, global);
}

std::vector<ScriptBindings::TakenName> ScriptBindings::takenNames(size_t row, duk_idx_t global)
{
    // Pushes the value of each name taken with a value of the page's, in the list's order.
    duk_context* c = m_context;
    std::vector<TakenName> taken;
    for (const auto& [name, owner] : m_lazyNames) {
        if (owner != row)
            continue;
        duk_push_string(c, name.c_str());
        duk_get_prop_desc(c, global, 0);
        if (!duk_is_object(c, -1)) {
            taken.push_back({name, true});
            duk_pop(c);
            continue;
        }
        const bool lazy = isLazyDescriptor(-1);
        duk_get_prop_string(c, -1, "writable");
        const bool writable = duk_to_boolean(c, -1);
        duk_pop(c);
        if (lazy || !writable) {
            duk_pop(c);
            continue;
        }
        duk_get_prop_string(c, -1, "value");
        duk_remove(c, -2);
        taken.push_back({name, false});
    }
    return taken;
}

bool ScriptBindings::isLazyDescriptor(duk_idx_t descriptor)
{
    duk_get_prop_string(m_context, descriptor, "get");
    const bool lazy = duk_get_heapptr(m_context, -1) == m_lazyGetter;
    duk_pop(m_context);
    return lazy;
}

BindingFamily& ScriptBindings::installFamily(const std::type_info& type)
{
    const auto rows = detail::bindingFamilyRows();
    for (size_t row = 0; row < rows.size(); ++row)
        if (*rows[row].type == type) {
            installFamily(row);
            return *m_families[row];
        }
    std::abort(); // a family not in the table
}

BindingFamily* ScriptBindings::familyIfInstalled(const std::type_info& type) const
{
    const auto rows = detail::bindingFamilyRows();
    for (size_t row = 0; row < rows.size() && row < m_families.size(); ++row)
        if (*rows[row].type == type)
            return m_families[row].get();
    return nullptr;
}

duk_ret_t ScriptBindings::readLazyName(duk_context* c)
{
    // The family's own value, once it is installed; nothing while it installs.
    const std::string name = stringArgument(c, 0);
    if (auto it = m_lazyNames.find(name); it != m_lazyNames.end()) {
        const size_t row = it->second;
        if (m_families[row])
            return 0;
        installFamily(row);
    }
    duk_push_global_object(c);
    duk_get_prop_string(c, -1, name.c_str());
    return 1;
}

duk_ret_t ScriptBindings::writeLazyName(duk_context* c)
{
    // Script sets the name before its family is installed: the family comes first, then the
    // value stands over what it defined, as it would have. While the family installs, what it
    // puts there becomes the name's value, in the name's place.
    const std::string name = stringArgument(c, 1);
    bool enumerable = true;
    if (auto it = m_lazyNames.find(name); it != m_lazyNames.end()) {
        if (!m_families[it->second]) {
            installFamily(it->second);
            duk_push_global_object(c);
            duk_dup(c, 0);
            duk_put_prop_string(c, -2, name.c_str());
            return 0;
        }
        duk_push_global_object(c);
        duk_push_string(c, name.c_str());
        duk_get_prop_desc(c, -2, 0);
        duk_get_prop_string(c, -1, "enumerable");
        enumerable = duk_to_boolean(c, -1);
        duk_pop_3(c);
    }
    duk_push_global_object(c);
    duk_push_string(c, name.c_str());
    duk_dup(c, 0);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     (enumerable ? DUK_DEFPROP_SET_ENUMERABLE : DUK_DEFPROP_CLEAR_ENUMERABLE));
    return 0;
}

void* ScriptBindings::prototype(Prototype which) const
{
    switch (which) {
    case Prototype::Node:
        return m_nodeProto;
    case Prototype::Element:
        return m_elementProto;
    case Prototype::Image:
        return m_imageProto;
    case Prototype::Media:
        return m_mediaProto;
    case Prototype::Canvas:
        return m_canvasProto;
    case Prototype::CharacterData:
        return m_characterDataProto;
    case Prototype::Document:
        return m_documentProto;
    case Prototype::Event:
        return m_eventProto;
    case Prototype::Link:
        return m_linkProto;
    case Prototype::Form:
        return m_formProto;
    case Prototype::FieldSet:
        return m_fieldSetProto;
    case Prototype::Svg:
        return m_svgProto;
    }
    return nullptr;
}

void ScriptBindings::pushPrototype(Prototype which)
{
    reach(which);
    duk_push_heapptr(m_context, prototype(which));
}

void* ScriptBindings::stashObject(const char* name, Stashed kind)
{
    duk_context* c = m_context;
    duk_push_heap_stash(c);
    if (kind == Stashed::Bare)
        duk_push_bare_object(c);
    else if (kind == Stashed::Array)
        duk_push_array(c);
    else
        duk_push_object(c);
    void* object = duk_get_heapptr(c, -1);
    duk_dup_top(c);
    duk_put_prop_string(c, -3, name);
    duk_remove(c, -2);
    return object;
}

Element& ScriptBindings::elementUnder(duk_context* c, duk_idx_t holder, const char* key) const
{
    duk_get_prop_string(c, holder, key);
    Node* node = nodeAt(-1);
    duk_pop(c);
    if (!node || !node->isElement())
        throw DomError("TypeError", "Illegal invocation");
    return static_cast<Element&>(*node);
}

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
    m_linkProto = keep("linkProto", m_elementProto, false);
    m_formProto = keep("formProto", m_elementProto, false);
    m_fieldSetProto = keep("fieldSetProto", m_elementProto, false);
    m_svgProto = keep("svgProto", m_elementProto, false);
    duk_push_array(c);
    m_pins = duk_get_heapptr(c, -1);
    duk_put_prop_string(c, -2, "pins");
    m_timerFunctions = keep("timers", nullptr, true);
    m_heap.pushFunction(
        [this](duk_context* context) {
            // A wrapper that is a proxy is finalised as the object behind it, which holds it.
            void* object = duk_get_heapptr(context, 0);
            if (duk_get_prop_string(context, 0, HiddenKeys::WrapperProxy))
                object = duk_get_heapptr(context, -1);
            duk_pop(context);
            releaseWrapper(nodeAt(0), object);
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
void settleGlobal(duk_context* c, const char* name, duk_idx_t value, bool enumerable)
{
    value = duk_normalize_index(c, value);
    duk_push_global_object(c);
    duk_push_string(c, name);
    duk_dup(c, value);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     (enumerable ? DUK_DEFPROP_SET_ENUMERABLE : DUK_DEFPROP_CLEAR_ENUMERABLE));
    duk_pop(c);
}

} // namespace

void ScriptBindings::defineLazily(const char* name, std::function<void(duk_context*)> make, bool enumerable)
{
    duk_context* c = m_context;
    duk_push_global_object(c);
    duk_push_string(c, name);
    m_heap.pushFunction(
        [name, enumerable, make = std::move(make)](duk_context* c) {
            make(c);
            settleGlobal(c, name, -1, enumerable);
            return duk_ret_t(1);
        },
        0);
    m_heap.pushFunction(
        [name, enumerable](duk_context* c) {
            settleGlobal(c, name, 0, enumerable);
            return duk_ret_t(0);
        },
        1);
    duk_def_prop(c, -4,
                 DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_CONFIGURABLE |
                     (enumerable ? DUK_DEFPROP_SET_ENUMERABLE : DUK_DEFPROP_CLEAR_ENUMERABLE));
    duk_pop(c);
}

void ScriptBindings::defineInterface(const char* name, void* prototype)
{
    duk_context* c = m_context;
    m_heap.pushFunction(
        [interface = std::string(name)](duk_context*) -> duk_ret_t {
            throw DomError("TypeError", "Failed to construct '" + interface + "': Illegal constructor");
        },
        0);
    duk_push_heapptr(c, prototype);
    duk_put_prop_string(c, -2, "prototype");
    duk_push_string(c, name);
    duk_swap_top(c, -2);
    duk_def_prop(c, -3,
                 DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_SET_WRITABLE | DUK_DEFPROP_SET_CONFIGURABLE |
                     DUK_DEFPROP_CLEAR_ENUMERABLE);
}

void ScriptBindings::putToStringTag(duk_context* context, const char* name)
{
    duk_push_string(context, name);
    duk_put_prop_string(context, -2, DUK_WELLKNOWN_SYMBOL("Symbol.toStringTag"));
}

void ScriptBindings::method(duk_idx_t object, const char* name, ScriptHeap::Native native,
                            duk_idx_t argumentCount)
{
    m_heap.defineFunction(object, name, std::move(native), argumentCount);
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
    m_heap.pushFunction(std::move(getter), 0);
    duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_SET_ENUMERABLE;
    if (setter) {
        m_heap.pushFunction(std::move(setter), 1);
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
    const Prototype kind = prototypeOf(*node);
    // The families on its prototype come with the first wrapper that has it.
    reach(kind);
    duk_push_object(c);
    duk_push_heapptr(c, prototype(kind));
    duk_set_prototype(c, -2);
    duk_push_pointer(c, node);
    duk_put_prop_string(c, -2, HiddenKeys::Node);
    duk_push_heapptr(c, m_finalizer);
    duk_set_finalizer(c, -2);
    if (kind == Prototype::Form) {
        // A form answers its controls by index and by name: its wrapper is a proxy over the
        // object, which holds it, so that the two go together.
        duk_dup_top(c);
        duk_push_heapptr(c, family<FormCollections>().wrapperHandler());
        duk_push_proxy(c, 0);
        duk_dup_top(c);
        duk_put_prop_string(c, -3, HiddenKeys::WrapperProxy);
        duk_remove(c, -2);
    }
    Wrapper& wrapper = m_wrappers[node];
    wrapper.node = node->shared_from_this();
    wrapper.object = duk_get_heapptr(c, -1);
    countNativeBytes();
    // Held while in the page's document (not in a document its script made, which nothing shows).
    if (node->document() == &m_host.document() && m_host.document().isConnected(*node))
        pin(wrapper, true, false, 0);
}

ScriptBindings::Prototype ScriptBindings::prototypeOf(const Node& node)
{
    if (node.type() == Node::Type::Document)
        return Prototype::Document;
    if (!node.isElement())
        return node.type() == Node::Type::Fragment ? Prototype::Node : Prototype::CharacterData;
    const auto& element = static_cast<const Element&>(node);
    if (element.namespaceURI() == SvgNamespace)
        return Prototype::Svg;
    if (!element.isHtml())
        return Prototype::Element;
    for (const Element* above = &element; above; above = above->parentElement())
        if (above->hasTag("svg"))
            return Prototype::Svg;
    struct Kind {
        std::string_view tag;
        Prototype prototype;
    };
    static constexpr Kind Kinds[] = {
        {"img", Prototype::Image},   {"video", Prototype::Media},
        {"audio", Prototype::Media}, {"canvas", Prototype::Canvas},
        {"a", Prototype::Link},      {"area", Prototype::Link},
        {"form", Prototype::Form},   {"fieldset", Prototype::FieldSet},
    };
    for (const Kind& entry : Kinds)
        if (element.hasTag(entry.tag))
            return entry.prototype;
    return Prototype::Element;
}

Node* ScriptBindings::nodeAt(duk_idx_t index) const
{
    if (!duk_is_object(m_context, index))
        return nullptr;
    duk_get_prop_string(m_context, index, HiddenKeys::Node);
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
        throw DomError("TypeError", "Not a node");
    return *node;
}

Element& ScriptBindings::thisElement(duk_context* context) const
{
    Node& node = thisNode(context);
    if (!node.isElement())
        throw DomError("TypeError", "Not an element");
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
        for (auto& family : m_families)
            if (family)
                family->wrapperReleased(node);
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
    for (auto& family : m_families)
        if (family)
            family->viewChanged();
}

void ScriptBindings::historyMoved(const std::string& stateJSON)
{
    // popstate fires, and history.state changes, whether the page has used history or not.
    family<PageHistory>().historyMoved(stateJSON);
}

std::shared_ptr<const CoreGraphics::Image> ScriptBindings::canvasPicture(const Element& canvas)
{
    // A page that never reached its canvases has none with a bitmap.
    CanvasElements* canvases = installedFamily<CanvasElements>();
    return canvases ? canvases->pictureOf(canvas) : nullptr;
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
