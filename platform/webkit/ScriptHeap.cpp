#include "platform/webkit/ScriptHeap.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"

#include <chrono>
#include <cstdlib>
#include <exception>

namespace WebKit {

namespace {

// Every block carries its size in front, so the cap can count what realloc and free return.
constexpr size_t HeaderBytes = alignof(std::max_align_t);

size_t& sizeOf(void* block)
{
    return *static_cast<size_t*>(block);
}

int64_t steadyNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void fatal(void*, const char* message)
{
    // Only reachable through an engine fault: every entry into script is a protected call.
    Foundation::log("Script engine fatal error: %s", message ? message : "");
    std::abort();
}

duk_ret_t callNative(duk_context* context)
{
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, DUK_HIDDEN_SYMBOL("native"));
    auto* native = static_cast<ScriptHeap::Native*>(duk_get_pointer(context, -1));
    duk_pop_2(context);
    try {
        return (*native)(context);
    } catch (const std::exception& error) {
        return duk_error(context, DUK_ERR_ERROR, "%s", error.what());
    }
}

} // namespace

ScriptHeap::ScriptHeap(ScriptLimits limits) : m_limits(limits)
{
    m_context =
        duk_create_heap(&ScriptHeap::allocate, &ScriptHeap::reallocate, &ScriptHeap::release, this, &fatal);
    if (!m_context)
        throw std::bad_alloc();
}

ScriptHeap::~ScriptHeap()
{
    duk_destroy_heap(m_context);
}

ScriptOutcome ScriptHeap::run(std::string_view source, std::string_view fileName)
{
    Entry entry(*this);
    duk_push_lstring(m_context, fileName.data(), fileName.size());
    bool ok = duk_pcompile_lstring_filename(m_context, 0, source.data(), source.size()) == 0 &&
              duk_pcall(m_context, 0) == 0;
    return finish(ok);
}

ScriptOutcome ScriptHeap::evaluate(std::string_view source, std::string_view fileName)
{
    Entry entry(*this);
    duk_push_lstring(m_context, fileName.data(), fileName.size());
    bool ok = duk_pcompile_lstring_filename(m_context, DUK_COMPILE_EVAL, source.data(), source.size()) == 0 &&
              duk_pcall(m_context, 0) == 0;
    return finish(ok);
}

ScriptOutcome ScriptHeap::call(duk_idx_t argumentCount, bool withThis)
{
    Entry entry(*this);
    bool ok =
        (withThis ? duk_pcall_method(m_context, argumentCount) : duk_pcall(m_context, argumentCount)) == 0;
    return finish(ok);
}

ScriptOutcome ScriptHeap::finish(bool ok)
{
    ScriptOutcome outcome;
    outcome.stopped = m_stopped;
    outcome.ok = ok && !m_stopped;
    (ok ? outcome.value : outcome.error) = stringOf(m_context, -1);
    duk_pop(m_context);
    return outcome;
}

void ScriptHeap::pushFunction(Native native, duk_idx_t argumentCount)
{
    m_natives.push_back(std::move(native));
    duk_push_c_function(m_context, &callNative, argumentCount);
    duk_push_pointer(m_context, &m_natives.back());
    duk_put_prop_string(m_context, -2, DUK_HIDDEN_SYMBOL("native"));
}

void ScriptHeap::defineFunction(duk_idx_t objectIndex, const char* name, Native native,
                                duk_idx_t argumentCount)
{
    objectIndex = duk_normalize_index(m_context, objectIndex);
    pushFunction(std::move(native), argumentCount);
    duk_put_prop_string(m_context, objectIndex, name);
}

std::string ScriptHeap::stringOf(duk_context* context, duk_idx_t index)
{
    if (duk_is_null_or_undefined(context, index))
        return {};
    duk_dup(context, index);
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(context, -1, &length);
    std::string result(text ? text : "", text ? length : 0);
    duk_pop(context);
    return result;
}

ScriptHeap::Entry::Entry(ScriptHeap& heap) : m_heap(heap)
{
    if (m_heap.m_depth++ == 0) {
        m_heap.m_stopped = false;
        m_heap.m_deadline = steadyNanoseconds() + static_cast<int64_t>(m_heap.m_limits.seconds * 1e9);
    }
}

ScriptHeap::Entry::~Entry()
{
    if (--m_heap.m_depth == 0)
        m_heap.m_deadline = 0;
}

bool ScriptHeap::pastDeadline()
{
    if (m_deadline == 0)
        return false;
    if (m_stopped || steadyNanoseconds() > m_deadline) {
        if (!m_stopped)
            Foundation::log("Script stopped: it ran longer than %g s", m_limits.seconds);
        m_stopped = true;
    }
    return m_stopped;
}

void* ScriptHeap::allocate(void* heap, size_t size)
{
    auto* self = static_cast<ScriptHeap*>(heap);
    if (size > self->m_limits.memoryBytes - std::min(self->m_bytes, self->m_limits.memoryBytes))
        return nullptr;
    void* block = std::malloc(HeaderBytes + size);
    if (!block)
        return nullptr;
    sizeOf(block) = size;
    self->m_bytes += size;
    return static_cast<char*>(block) + HeaderBytes;
}

void* ScriptHeap::reallocate(void* heap, void* pointer, size_t size)
{
    if (!pointer)
        return allocate(heap, size);
    auto* self = static_cast<ScriptHeap*>(heap);
    void* block = static_cast<char*>(pointer) - HeaderBytes;
    size_t old = sizeOf(block);
    if (size == 0) {
        release(heap, pointer);
        return nullptr;
    }
    if (size > old &&
        size - old > self->m_limits.memoryBytes - std::min(self->m_bytes, self->m_limits.memoryBytes))
        return nullptr;
    void* grown = std::realloc(block, HeaderBytes + size);
    if (!grown)
        return nullptr;
    sizeOf(grown) = size;
    self->m_bytes = self->m_bytes - old + size;
    return static_cast<char*>(grown) + HeaderBytes;
}

void ScriptHeap::release(void* heap, void* pointer)
{
    if (!pointer)
        return;
    auto* self = static_cast<ScriptHeap*>(heap);
    void* block = static_cast<char*>(pointer) - HeaderBytes;
    self->m_bytes -= sizeOf(block);
    std::free(block);
}

} // namespace WebKit

extern "C" int kelmora_script_timed_out(void* udata)
{
    // Heaps made without a ScriptHeap (the engine's default allocator) have no limit.
    return udata && static_cast<WebKit::ScriptHeap*>(udata)->pastDeadline() ? 1 : 0;
}

extern "C" double kelmora_script_now_ms(void)
{
    return Foundation::Clock::now() * 1000.0;
}
