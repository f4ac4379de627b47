#include "platform/coredata/ManagedObjectContext.h"

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/detail/FetchExecutor.h"
#include "platform/coredata/detail/ObjectAccess.h"
#include "platform/coredata/detail/PendingChanges.h"
#include "platform/coredata/detail/SQLiteStore.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>

namespace CoreData {

namespace {

thread_local std::vector<const ManagedObjectContext*> t_executing;

struct ExecutionScope {
    explicit ExecutionScope(const ManagedObjectContext* context) { t_executing.push_back(context); }
    ~ExecutionScope() { t_executing.pop_back(); }
    ExecutionScope(const ExecutionScope&) = delete;
    ExecutionScope& operator=(const ExecutionScope&) = delete;
};

// Keys for objects inserted into a chain that has no coordinator (they can never be saved).
std::atomic<int64_t> s_unstoredKeys{int64_t(1) << 40};

} // namespace

std::shared_ptr<ManagedObjectContext> ManagedObjectContext::create(ConcurrencyType type)
{
    return std::make_shared<ManagedObjectContext>(type);
}

ManagedObjectContext::ManagedObjectContext(ConcurrencyType type) : m_type(type)
{
    if (type == ConcurrencyType::PrivateQueue)
        m_queue = Dispatch::Queue::createSerial("NSManagedObjectContext private queue");
    else if (type == ConcurrencyType::Confinement)
        m_thread = Foundation::Thread::current();
}

ManagedObjectContext::~ManagedObjectContext()
{
    detachAll();
}

std::string ManagedObjectContext::description() const
{
    return Foundation::format("<NSManagedObjectContext: %p>", static_cast<const void*>(this));
}

// MARK: Queues

bool ManagedObjectContext::isCurrentExecutionContext() const
{
    switch (m_type) {
    case ConcurrencyType::MainQueue:
        return Foundation::Thread::isMainThread();
    case ConcurrencyType::Confinement:
        return !m_thread || m_thread->isCurrent();
    case ConcurrencyType::PrivateQueue:
        return std::find(t_executing.begin(), t_executing.end(), this) != t_executing.end();
    }
    return false;
}

void ManagedObjectContext::performBlock(std::function<void()> block)
{
    auto self = this->self<ManagedObjectContext>();
    auto run = [self, block = std::move(block)] {
        ExecutionScope scope(self.get());
        block();
    };
    switch (m_type) {
    case ConcurrencyType::MainQueue:
        Dispatch::Queue::main().async(std::move(run));
        break;
    case ConcurrencyType::PrivateQueue:
        ++m_queued;
        m_queue->async([this, run = std::move(run)] {
            {
                std::lock_guard lock(m_executionMutex);
                run();
            }
            --m_queued;
        });
        break;
    case ConcurrencyType::Confinement:
        Foundation::Thread::performOn(m_thread, std::move(run), false);
        break;
    }
}

void ManagedObjectContext::performBlockAndWait(const std::function<void()>& block)
{
    if (isCurrentExecutionContext()) {
        ExecutionScope scope(this);
        block();
        return;
    }
    switch (m_type) {
    case ConcurrencyType::MainQueue:
        Dispatch::Queue::main().sync([&] {
            ExecutionScope scope(this);
            block();
        });
        return;
    case ConcurrencyType::Confinement:
        Foundation::Thread::performOn(
            m_thread,
            [&] {
                ExecutionScope scope(this);
                block();
            },
            true);
        return;
    case ConcurrencyType::PrivateQueue:
        break;
    }
    // The block runs on the calling thread, so a waiting caller on the main thread can reach
    // main-queue contexts from inside the block. With nothing queued it only takes the
    // execution lock; otherwise a placeholder holds the queue once the earlier blocks ran.
    if (m_queued.load() == 0) {
        std::lock_guard lock(m_executionMutex);
        ExecutionScope scope(this);
        block();
        return;
    }
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        bool held = false;
        bool released = false;
    };
    auto gate = std::make_shared<Gate>();
    m_queue->async([gate] {
        std::unique_lock lock(gate->mutex);
        gate->held = true;
        gate->cv.notify_all();
        gate->cv.wait(lock, [&] { return gate->released; });
    });
    {
        std::unique_lock lock(gate->mutex);
        gate->cv.wait(lock, [&] { return gate->held; });
    }
    struct Release {
        Gate& gate;
        ~Release()
        {
            std::lock_guard lock(gate.mutex);
            gate.released = true;
            gate.cv.notify_all();
        }
    } release{*gate};
    std::lock_guard lock(m_executionMutex);
    ExecutionScope scope(this);
    block();
}

// MARK: Chain, model, store

void ManagedObjectContext::setParentContext(std::shared_ptr<ManagedObjectContext> parent)
{
    if (parent.get() == this)
        Foundation::Exception::raiseInvalidArgument("a context cannot be its own parent");
    m_parent = std::move(parent);
}

void ManagedObjectContext::setPersistentStoreCoordinator(
    std::shared_ptr<PersistentStoreCoordinator> coordinator)
{
    m_coordinator = std::move(coordinator);
}

std::shared_ptr<PersistentStoreCoordinator> ManagedObjectContext::persistentStoreCoordinator() const
{
    const ManagedObjectContext* context = this;
    while (context->m_parent)
        context = context->m_parent.get();
    return context->m_coordinator;
}

std::shared_ptr<ManagedObjectModel> ManagedObjectContext::managedObjectModel() const
{
    if (!m_model)
        if (auto coordinator = persistentStoreCoordinator())
            m_model = coordinator->managedObjectModel();
    return m_model;
}

const ManagedObjectModel& ManagedObjectContext::requireModel() const
{
    auto model = managedObjectModel();
    if (!model)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "the context has no persistent store coordinator");
    return *model;
}

std::shared_ptr<SQLiteStore> ManagedObjectContext::store() const
{
    auto coordinator = persistentStoreCoordinator();
    return coordinator ? coordinator->sqliteStore() : nullptr;
}

std::vector<ManagedObjectContext*> ManagedObjectContext::chain()
{
    std::vector<ManagedObjectContext*> out;
    out.reserve(4);
    for (ManagedObjectContext* c = this; c; c = c->m_parent.get())
        out.push_back(c);
    return out;
}

void ManagedObjectContext::createPendingLocked()
{
    const ManagedObjectModel& model = requireModel();
    m_pending = std::make_unique<PendingChanges>(model.entityCount());
    m_entities.clear();
    for (uint32_t i = 0; i < model.entityCount(); ++i)
        m_entities.push_back(model.entityPointer(model.entityAt(i)));
}

void ManagedObjectContext::ensurePending()
{
    if (m_pending)
        return;
    std::lock_guard lock(m_mutex);
    if (!m_pending)
        createPendingLocked();
}

// MARK: Objects

std::shared_ptr<ManagedObject> ManagedObjectContext::registered(uint64_t key) const
{
    auto it = m_registered.find(key);
    return it == m_registered.end() ? nullptr : it->second.lock();
}

std::shared_ptr<ManagedObject> ManagedObjectContext::materialize(RowState& row)
{
    auto object = newFault(*row.m_rowEntity, row.m_primaryKey);
    std::lock_guard lock(m_mutex);
    object->m_values = std::move(row.m_values);
    object->m_changed = std::move(row.m_changed);
    object->m_state = row.m_state;
    object->m_fault = row.m_fault;
    object->m_missing = row.m_missing;
    registerLocked(object);
    m_pending->replace(row, object);
    return object;
}

RowState* ManagedObjectContext::rowFor(uint64_t key, std::shared_ptr<ManagedObject>& holder) const
{
    if (RowState* row = m_pending ? m_pending->find(key) : nullptr) {
        if (row->m_isObject)
            holder = ObjectAccess::shared(*row);
        return row;
    }
    holder = registered(key);
    return holder ? &ObjectAccess::row(*holder) : nullptr;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::newFault(const EntityDescription& entity,
                                                              int64_t primaryKey) const
{
    auto object = entity.makeObject();
    initFault(*object, entity, primaryKey);
    return object;
}

void ManagedObjectContext::initFault(ManagedObject& object, const EntityDescription& entity,
                                     int64_t primaryKey) const
{
    object.m_entity = m_entities[entity.index()];
    object.m_rowEntity = &entity;
    object.m_primaryKey = primaryKey;
    object.m_rowKey = ManagedObjectID::rowKey(entity.index(), primaryKey);
    object.m_fault = true;
}

void ManagedObjectContext::registerLocked(const std::shared_ptr<ManagedObject>& object)
{
    object->m_context = this;
    m_registered[object->m_rowKey] = object;
    if (m_registered.size() >= m_sweepAt) {
        std::erase_if(m_registered, [](const auto& entry) { return entry.second.expired(); });
        m_sweepAt = std::max<size_t>(4096, m_registered.size() * 2);
    }
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectFor(const EntityDescription& entity,
                                                               int64_t primaryKey)
{
    ensurePending();
    uint64_t key = ManagedObjectID::rowKey(entity.index(), primaryKey);
    if (auto object = registered(key))
        return object;
    // A row taken in from a child without an object gets one now.
    if (RowState* row = m_pending->find(key); row && !row->m_isObject)
        return materialize(*row);
    auto object = newFault(entity, primaryKey);
    std::lock_guard lock(m_mutex);
    registerLocked(object);
    return object;
}

void ManagedObjectContext::objectsFor(const EntityDescription& entity, std::span<const int64_t> primaryKeys,
                                      std::vector<std::shared_ptr<ManagedObject>>& out)
{
    ensurePending();
    const size_t first = out.size();
    out.resize(first + primaryKeys.size());
    std::vector<size_t> missing;
    missing.reserve(primaryKeys.size());
    for (size_t n = 0; n < primaryKeys.size(); ++n) {
        uint64_t key = ManagedObjectID::rowKey(entity.index(), primaryKeys[n]);
        if (auto object = registered(key))
            out[first + n] = std::move(object);
        else if (RowState* row = m_pending->find(key); row && !row->m_isObject)
            out[first + n] = materialize(*row);
        else
            missing.push_back(n);
    }
    if (missing.empty())
        return;
    std::vector<std::shared_ptr<ManagedObject>> made;
    entity.makeObjects(missing.size(), made);
    std::lock_guard lock(m_mutex);
    m_registered.reserve(m_registered.size() + missing.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        auto& result = out[first + missing[i]];
        initFault(*made[i], entity, primaryKeys[missing[i]]);
        auto [entry, added] = m_registered.try_emplace(made[i]->m_rowKey);
        // A key given twice answers one object.
        if (!added)
            if (auto object = entry->second.lock()) {
                result = std::move(object);
                continue;
            }
        made[i]->m_context = this;
        entry->second = made[i];
        result = std::move(made[i]);
    }
    if (m_registered.size() >= m_sweepAt) {
        std::erase_if(m_registered, [](const auto& entry) { return entry.second.expired(); });
        m_sweepAt = std::max<size_t>(4096, m_registered.size() * 2);
    }
}

std::shared_ptr<ManagedObject>
ManagedObjectContext::objectRegisteredForID(const ManagedObjectID& objectID) const
{
    if (auto object = registered(objectID.rowKey()))
        return object;
    // A bare row stands for an object the context holds; asking for it makes the object.
    if (RowState* row = m_pending ? m_pending->find(objectID.rowKey()) : nullptr; row && !row->m_isObject)
        return const_cast<ManagedObjectContext*>(this)->materialize(*row);
    return nullptr;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectWithID(const ManagedObjectID& objectID)
{
    if (&objectID.entity().model() != &requireModel())
        Foundation::Exception::raiseInvalidArgument("the object ID belongs to another model");
    return objectFor(objectID.entity(), objectID.primaryKey());
}

std::shared_ptr<ManagedObject> ManagedObjectContext::existingObjectWithID(const ManagedObjectID& objectID,
                                                                          Foundation::ErrorPtr* error)
{
    auto object = objectWithID(objectID);
    fireFault(*object);
    if (object->m_missing || object->isDeleted()) {
        if (error)
            *error = Foundation::Error::withDescription(
                Foundation::CocoaErrorDomain, ManagedObjectReferentialIntegrityError,
                "No object exists for " + objectID.URIRepresentation() + ".");
        return nullptr;
    }
    return object;
}

bool ManagedObjectContext::obtainPermanentIDsForObjects(const std::vector<std::shared_ptr<ManagedObject>>&,
                                                        Foundation::ErrorPtr*)
{
    return true;
}

void ManagedObjectContext::fill(ManagedObject& object, SlotValues values)
{
    std::lock_guard lock(m_mutex);
    object.m_values = std::move(values);
    object.m_fault = false;
    object.m_missing = false;
    object.m_batch.reset();
}

void ManagedObjectContext::fireFault(ManagedObject& object)
{
    if (!object.m_fault)
        return;
    const EntityDescription& entity = object.entity();
    std::vector<int64_t> keys;
    if (object.m_batch) {
        for (uint64_t key : *object.m_batch)
            if (auto other = registered(key); other && other->m_fault)
                keys.push_back(other->m_primaryKey);
    }
    if (std::find(keys.begin(), keys.end(), object.m_primaryKey) == keys.end())
        keys.push_back(object.m_primaryKey);
    Foundation::ErrorPtr error;
    bool ok = loadRows(
        entity, keys,
        [&](int64_t key, SlotValues* values) {
            auto target = registered(ManagedObjectID::rowKey(entity.index(), key));
            if (!target || !target->m_fault)
                return;
            if (values) {
                fill(*target, std::move(*values));
            } else {
                fill(*target, SlotValues(entity.valueSlotCount()));
                target->m_missing = true;
            }
        },
        &error);
    if (!ok)
        Foundation::log("CoreData: could not fulfil a fault for %s: %@", entity.name().c_str(),
                        Foundation::Value(error));
    if (object.m_fault) {
        fill(object, SlotValues(entity.valueSlotCount()));
        object.m_missing = true;
    }
}

bool ManagedObjectContext::loadRows(const EntityDescription& entity, const std::vector<int64_t>& keys,
                                    const std::function<void(int64_t, SlotValues*)>& found,
                                    Foundation::ErrorPtr* error)
{
    struct Result {
        bool resolved = false;
        bool exists = false;
        SlotValues values;
    };
    std::vector<Result> results(keys.size());
    auto contexts = chain();
    for (size_t level = 1; level < contexts.size(); ++level) {
        contexts[level]->withPending([&](PendingChanges& pending) {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (results[i].resolved)
                    continue;
                RowState* o = pending.find(ManagedObjectID::rowKey(entity.index(), keys[i]));
                if (!o)
                    continue;
                results[i].resolved = true;
                results[i].exists = !o->isDeleted();
                if (results[i].exists)
                    results[i].values = o->m_values.copy();
            }
        });
    }
    std::vector<int64_t> fromStore;
    std::unordered_map<int64_t, size_t> positions;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!results[i].resolved) {
            fromStore.push_back(keys[i]);
            positions[keys[i]] = i;
        }
    bool ok = true;
    if (!fromStore.empty()) {
        if (auto sqlite = store()) {
            std::vector<size_t> slots(entity.valueSlotCount());
            for (size_t s = 0; s < slots.size(); ++s)
                slots[s] = s;
            ok = sqlite->selectKeys(
                entity, slots, fromStore,
                [&](const SQLiteStore::Row& row) {
                    auto it = positions.find(row.integer(0));
                    if (it == positions.end())
                        return;
                    Result& r = results[it->second];
                    r.resolved = r.exists = true;
                    r.values = SQLiteStore::rowValues(row, entity);
                },
                error);
        }
    }
    for (size_t i = 0; i < keys.size(); ++i)
        found(keys[i], results[i].exists ? &results[i].values : nullptr);
    return ok;
}

void ManagedObjectContext::detachAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& [key, weak] : m_registered)
        if (auto object = weak.lock())
            object->m_context = nullptr;
    m_registered.clear();
}

void ManagedObjectContext::releaseUnheldObjects()
{
    if (!m_pending || m_pending->heldCount() < m_releaseAt)
        return;
    std::vector<std::shared_ptr<ManagedObject>> released;
    {
        std::lock_guard lock(m_mutex);
        m_pending->releaseUnheld(released);
        for (const auto& object : released) {
            m_registered.erase(object->m_rowKey);
            object->m_context = nullptr;
        }
    }
    // Checked again once as many more came as are still held.
    m_releaseAt = std::max<size_t>(64, 2 * m_pending->heldCount());
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName)
{
    releaseUnheldObjects();
    const ManagedObjectModel& model = requireModel();
    const EntityDescription* entity = model.entityNamed(entityName);
    if (!entity)
        Foundation::Exception::raiseInvalidArgument("no entity named " + std::string(entityName));
    auto coordinator = persistentStoreCoordinator();
    int64_t key = coordinator ? coordinator->newPrimaryKey(*entity) : s_unstoredKeys.fetch_add(1);
    auto object = objectFor(*entity, key);
    SlotValues values(entity->valueSlotCount());
    for (size_t slot = 0; slot < values.size(); ++slot)
        if (const auto* attribute = entity->valueSlotProperty(slot).attribute)
            values.set(slot, attribute->defaultValue);
    {
        std::lock_guard lock(m_mutex);
        object->m_values = std::move(values);
        object->m_fault = false;
        markChangedLocked(*object, ManagedObject::Inserted);
    }
    noteChange(*object);
    return object;
}

// MARK: Changes

void ManagedObjectContext::markChangedLocked(RowState& row, uint8_t state)
{
    // Only objects leave the change set and come back; a bare row is made in it.
    if (row.m_state == 0)
        m_pending->add(ObjectAccess::shared(row));
    if (state == RowState::Updated && (row.m_state & RowState::Inserted))
        return;
    row.m_state |= state;
    if (state == RowState::Updated && row.m_changed.empty())
        row.m_changed.assign(row.m_rowEntity->valueSlotCount());
}

void ManagedObjectContext::markRelationshipChanged(ManagedObject& object)
{
    fireFault(object);
    {
        std::lock_guard lock(m_mutex);
        markChangedLocked(object, ManagedObject::Updated);
    }
    noteChange(object);
}

void ManagedObjectContext::setSlot(ManagedObject& object, const Property& property, Foundation::Value value)
{
    fireFault(object);
    {
        std::lock_guard lock(m_mutex);
        if (object.m_values.holds(property.slot, value))
            return;
        object.m_values.set(property.slot, value);
        markChangedLocked(object, ManagedObject::Updated);
        if (!object.m_changed.empty())
            object.m_changed.set(property.slot);
        m_pending->noteValue(object, property.slot);
    }
    noteChange(object);
}

void ManagedObjectContext::setAttribute(ManagedObject& object, const Property& property,
                                        const Foundation::Value& value)
{
    auto normalized = normalizedValue(property.attribute->type, value);
    if (!normalized)
        Foundation::Exception::raiseInvalidArgument(
            "Unacceptable type of value for attribute: property = \"" + property.name +
            "\"; entity = " + object.entity().name() + "; value = " + value.description());
    setSlot(object, property, std::move(*normalized));
}

// MARK: Change sets

bool ManagedObjectContext::hasChanges() const
{
    std::lock_guard lock(m_mutex);
    return m_pending && !m_pending->empty();
}

std::vector<std::shared_ptr<ManagedObject>>
ManagedObjectContext::objectsWhere(const std::function<bool(const RowState&)>& test) const
{
    std::vector<std::shared_ptr<ManagedObject>> out;
    if (!m_pending)
        return out;
    std::vector<RowState*> bare;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& list : m_pending->byEntity())
            for (const auto& entry : list)
                if (test(*entry.row)) {
                    if (entry.row->m_isObject)
                        out.push_back(entry.object());
                    else
                        bare.push_back(entry.row);
                }
    }
    // Asking for the objects of bare rows makes them.
    for (RowState* row : bare)
        out.push_back(const_cast<ManagedObjectContext*>(this)->materialize(*row));
    return out;
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::insertedObjects() const
{
    return objectsWhere([](const RowState& o) { return o.isInserted() && !o.isDeleted(); });
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::updatedObjects() const
{
    return objectsWhere([](const RowState& o) { return o.isUpdated() && !o.isInserted() && !o.isDeleted(); });
}

std::vector<std::shared_ptr<ManagedObject>> ManagedObjectContext::deletedObjects() const
{
    return objectsWhere([](const RowState& o) { return o.isDeleted() && !o.isInserted(); });
}

// MARK: Change observers

uint64_t ManagedObjectContext::addChangeObserver(ChangeObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    uint64_t token = m_nextObserver++;
    m_observers.emplace_back(token, std::make_shared<ChangeObserver>(std::move(observer)));
    m_hasObservers = true;
    return token;
}

void ManagedObjectContext::removeChangeObserver(uint64_t token)
{
    std::lock_guard lock(m_observerMutex);
    std::erase_if(m_observers, [&](const auto& entry) { return entry.first == token; });
    m_hasObservers = !m_observers.empty();
}

void ManagedObjectContext::noteChange(const ManagedObject& object)
{
    noteChange(object.entity().index(), object.m_rowKey);
}

void ManagedObjectContext::noteChange(uint32_t entity, uint64_t key)
{
    if (!m_hasObservers.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(m_observerMutex);
    if (m_observers.empty())
        return;
    m_turnChanges.entities.insert(entity);
    m_turnChanges.keys.insert(key);
    if (!m_processScheduled) {
        m_processScheduled = true;
        performBlock([this] { processPendingChanges(); });
    }
}

void ManagedObjectContext::noteEverythingChanged()
{
    std::lock_guard lock(m_observerMutex);
    if (m_observers.empty())
        return;
    m_turnChanges.everything = true;
    if (!m_processScheduled) {
        m_processScheduled = true;
        performBlock([this] { processPendingChanges(); });
    }
}

void ManagedObjectContext::processPendingChanges()
{
    ChangeSummary changes;
    std::vector<std::shared_ptr<ChangeObserver>> observers;
    {
        std::lock_guard lock(m_observerMutex);
        m_processScheduled = false;
        if (m_turnChanges.keys.empty() && !m_turnChanges.everything)
            return;
        std::swap(changes, m_turnChanges);
        for (const auto& entry : m_observers)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        (*observer)(changes);
}

} // namespace CoreData

namespace CoreData {

// MARK: Fetching

std::optional<std::vector<std::shared_ptr<ManagedObject>>>
ManagedObjectContext::fetchObjects(const FetchRequest& request, Foundation::ErrorPtr* error)
{
    releaseUnheldObjects();
    return FetchExecutor(*this).objects(request, error);
}

std::optional<size_t> ManagedObjectContext::countForFetchRequest(const FetchRequest& request,
                                                                 Foundation::ErrorPtr* error)
{
    return FetchExecutor(*this).count(request, error);
}

std::optional<Foundation::Array> ManagedObjectContext::executeFetchRequest(const FetchRequest& request,
                                                                           Foundation::ErrorPtr* error)
{
    using Foundation::Value;
    using ResultType = FetchRequest::ResultType;
    if (request.resultType() == ResultType::Count) {
        auto n = countForFetchRequest(request, error);
        if (!n)
            return std::nullopt;
        return Foundation::Array{Value(uint64_t(*n))};
    }
    auto objects = fetchObjects(request, error);
    if (!objects)
        return std::nullopt;
    Foundation::Array out;
    out.reserve(objects->size());
    for (auto& object : *objects) {
        switch (request.resultType()) {
        case ResultType::ManagedObjectID:
            out.push_back(Value(object->objectID()));
            break;
        case ResultType::Dictionary: {
            fireFault(*object);
            const EntityDescription& entity = object->entity();
            Foundation::Dictionary row;
            auto add = [&](const Property& p) {
                const Value& v = object->m_values[p.slot];
                if (v.isNull())
                    return;
                if (p.isToOne())
                    row.set(p.name, Value(std::make_shared<ManagedObjectID>(
                                        m_entities[p.destination->index()], v.integerValue())));
                else
                    row.set(p.name, v);
            };
            if (request.propertiesToFetch().empty()) {
                for (const Property& p : entity.properties())
                    if (p.isAttribute())
                        add(p);
            } else {
                for (const auto& name : request.propertiesToFetch())
                    if (const Property* p = entity.propertyNamed(name); p && !p->isToMany())
                        add(*p);
            }
            out.push_back(Value(std::move(row)));
            break;
        }
        default:
            out.push_back(Value(std::move(object)));
            break;
        }
    }
    return out;
}

} // namespace CoreData
