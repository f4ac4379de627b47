#include "platform/webkit/ScriptHeap.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessorWait.h"
#include "platform/webkit/Node.h"
#include "platform/webkit/PageTurn.h"
#include "platform/webkit/detail/CompiledScripts.h"
#include "platform/webkit/detail/HiddenKeys.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <pthread.h>
#include <utility>

namespace WebKit {

// The file name under which the Function constructor's texts are kept.
constexpr std::string_view FunctionConstructorName = "Function";

static duk_ret_t dumpFunction(duk_context* context, void*)
{
    duk_dump_function(context);
    return 1;
}

namespace {

// Every block carries its size in front, so the cap can count what realloc and free return.
constexpr size_t HeaderBytes = alignof(std::max_align_t);

// How many built-in steps (property reads and writes, regular expression steps) pass between
// two looks at the clock: a look costs about as much as a few hundred steps.
constexpr int StepsPerCheck = 4096;

// How long an entry that neither tells a budget nor runs within another heap's entry runs before
// it first reads the running clock, a system call that costs as much as a short entry itself.
// Only an entry that reaches its limit needs it, and until the first read its time counts whole:
// what it waited for a processor in so short a span counts as running, never more than real time.
constexpr int64_t RunningClockLook = 100'000; // nanoseconds

size_t& sizeOf(void* block)
{
    return *static_cast<size_t*>(block);
}

int64_t steadyNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// The thread's running clock (Foundation::runningNow), in nanoseconds.
int64_t runningNanoseconds()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(Foundation::runningNow().time_since_epoch()).count();
}

int64_t nanoseconds(double seconds)
{
    return static_cast<int64_t>(seconds * 1e9);
}

void fatal(void*, const char* message)
{
    // Only reachable through an engine fault: every entry into script is a protected call.
    Foundation::log("Script engine fatal error: %s", message ? message : "");
    std::abort();
}

ScriptHeap* heapOf(duk_context* context)
{
    duk_memory_functions functions{};
    duk_get_memory_functions(context, &functions);
    return static_cast<ScriptHeap*>(functions.udata);
}

// A native function finds what it runs by its magic number (1 + its place in the heap's list),
// or, past the numbers a magic holds, by a hidden property.
constexpr size_t kMagicNatives = 32767;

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
    if (error.name() == "RangeError")
        duk_error_raw(context, DUK_ERR_RANGE_ERROR, __FILE__, __LINE__, "%s", error.what());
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

duk_ret_t callNative(duk_context* context)
{
    const ScriptHeap::Native* native = nullptr;
    if (duk_int_t magic = duk_get_current_magic(context); magic > 0) {
        native = &heapOf(context)->nativeAt(size_t(magic - 1));
    } else {
        duk_push_current_function(context);
        duk_get_prop_string(context, -1, HiddenKeys::Native);
        native = static_cast<const ScriptHeap::Native*>(duk_get_pointer(context, -1));
        duk_pop_2(context);
    }
    duk_ret_t result = 0;
    try {
        result = (*native)(context);
    } catch (const DomError& error) {
        // How every native raises a script exception: as the DOM names it.
        throwDomError(context, error);
    } catch (const std::exception& error) {
        return duk_error(context, DUK_ERR_ERROR, "%s", error.what());
    }
    if (ScriptHeap* heap = heapOf(context))
        heap->checkAfterNative(context);
    return result;
}

// Reads back kept bytecode (the buffer below the arguments) into a function, inside a
// protected call: the heap's cap can make any allocation fail.
duk_ret_t loadFunction(duk_context* context, void* bytecode)
{
    const auto& bytes = *static_cast<const std::string*>(bytecode);
    void* buffer = duk_push_fixed_buffer(context, bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer));
    duk_load_function(context);
    return 1;
}

// Pushes `source` compiled with `flags` (or the error it failed with), as
// duk_pcompile_lstring_filename does, from the bytecode kept for the same text when there is
// some; a text that compiles has its bytecode kept for the next time.
bool compile(duk_context* context, std::string_view source, std::string_view fileName, duk_uint_t flags)
{
    Detail::CompiledScripts& compiled = Detail::CompiledScripts::shared();
    if (auto bytecode = compiled.find(source, fileName, flags))
        return duk_safe_call(context, &loadFunction, const_cast<std::string*>(bytecode.get()), 0, 1) == 0;
    duk_push_lstring(context, fileName.data(), fileName.size());
    if (duk_pcompile_lstring_filename(context, flags, source.data(), source.size()) != 0)
        return false;
    duk_dup_top(context);
    if (duk_safe_call(context, &dumpFunction, nullptr, 1, 1) == 0) {
        duk_size_t size = 0;
        const auto* bytes = static_cast<const char*>(duk_get_buffer(context, -1, &size));
        compiled.keep(source, fileName, flags, std::string(bytes, size));
    }
    duk_pop(context);
    return true;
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

std::optional<ScriptOutcome> ScriptHeap::refuse(duk_idx_t pushed)
{
    // An entry inside another runs on the outer one's time.
    if (!m_disabled && (m_depth > 0 || !m_budget || m_budget->secondsLeft() > 0))
        return std::nullopt;
    duk_pop_n(m_context, pushed);
    ScriptOutcome outcome;
    outcome.stopped = outcome.refused = true;
    outcome.error = "Scripts are stopped";
    return outcome;
}

ScriptOutcome ScriptHeap::run(std::string_view source, std::string_view fileName)
{
    if (auto refused = refuse(0))
        return *refused;
    Entry entry(*this);
    bool ok = compile(m_context, source, fileName, 0) && duk_pcall(m_context, 0) == 0;
    return finish(ok);
}

ScriptOutcome ScriptHeap::evaluate(std::string_view source, std::string_view fileName)
{
    if (auto refused = refuse(0))
        return *refused;
    Entry entry(*this);
    bool ok = compile(m_context, source, fileName, DUK_COMPILE_EVAL) && duk_pcall(m_context, 0) == 0;
    return finish(ok);
}

ScriptOutcome ScriptHeap::call(duk_idx_t argumentCount, bool withThis)
{
    if (auto refused = refuse(argumentCount + (withThis ? 2 : 1)))
        return *refused;
    Entry entry(*this);
    bool ok =
        (withThis ? duk_pcall_method(m_context, argumentCount) : duk_pcall(m_context, argumentCount)) == 0;
    return finish(ok);
}

namespace {

// Runs `work` in a protected call, leaving on the stack what it ended with (undefined, or the error
// it threw); whether it ran to its end.
bool safeCall(duk_context* context, const std::function<void(duk_context*)>& work)
{
    auto run = [](duk_context* context, void* data) -> duk_ret_t {
        (*static_cast<const std::function<void(duk_context*)>*>(data))(context);
        return 0;
    };
    return duk_safe_call(context, run, const_cast<std::function<void(duk_context*)>*>(&work), 0, 1) ==
           DUK_EXEC_SUCCESS;
}

} // namespace

ScriptOutcome ScriptHeap::enter(const std::function<void(duk_context*)>& work)
{
    if (auto refused = refuse(0))
        return *refused;
    Entry entry(*this);
    return finish(safeCall(m_context, work));
}

bool ScriptHeap::protect(const std::function<void(duk_context*)>& work, std::string* error)
{
    NativeWork native(*this);
    const bool ok = safeCall(m_context, work);
    if (!ok && error)
        *error = stringOf(m_context, -1);
    duk_pop(m_context);
    return ok;
}

ScriptOutcome ScriptHeap::finish(bool ok)
{
    ScriptOutcome outcome;
    outcome.stopped = m_stopped || m_spent;
    outcome.outOfMemory = m_spent;
    outcome.ok = ok && !outcome.stopped;
    (ok ? outcome.value : outcome.error) = stringOf(m_context, -1);
    duk_pop(m_context);
    return outcome;
}

void ScriptHeap::pushFunction(Native native, duk_idx_t argumentCount)
{
    m_natives.push_back(std::move(native));
    duk_push_c_function(m_context, &callNative, argumentCount);
    if (size_t index = m_natives.size() - 1; index < kMagicNatives) {
        duk_set_magic(m_context, -1, duk_int_t(index + 1));
    } else {
        duk_push_pointer(m_context, &m_natives.back());
        duk_put_prop_string(m_context, -2, HiddenKeys::Native);
    }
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

namespace {

// The heap whose entry into script runs innermost on this thread now.
thread_local ScriptHeap* t_runningHeap = nullptr;

} // namespace

ScriptHeap::Entry::Entry(ScriptHeap& heap)
    : m_heap(heap), m_wasInScript(heap.m_inScript), m_outer(std::exchange(t_runningHeap, &heap))
{
    m_heap.m_inScript = true;
    if (m_heap.m_depth++ > 0)
        return;
    m_heap.m_stopped = m_heap.m_spent = false;
    m_heap.m_withinOther = m_outer && m_outer != &m_heap && m_outer->m_deadline != 0;
    const ScriptLimits& limits = m_heap.m_limits;
    const std::optional<double>& inSpentTurn = m_heap.m_secondsInSpentTurn;
    m_heap.m_inSpentTurn = inSpentTurn && PageTurn::isSpent() && *inSpentTurn < limits.seconds;
    m_heap.m_entrySeconds = m_heap.m_inSpentTurn ? *inSpentTurn : limits.seconds;
    m_heap.m_entryBegan = steadyNanoseconds();
    // An entry that tells a budget what it ran needs the running clock at both ends, and one
    // within another heap's entry is bounded by what that one has left of its running time, so
    // it counts as that one does (counted whole, a wait in its first moments would stop it before
    // the outer entry reached its deadline). The others read the clock once they have run a while
    // (runningSoFar).
    if (m_heap.m_budget || m_heap.m_withinOther) {
        m_heap.m_entryRunning = runningNanoseconds();
        m_heap.m_runningLookAt = 0;
    } else {
        m_heap.m_runningLookAt = m_heap.m_entryBegan + RunningClockLook;
    }
    // The real-time bound is its own limit's: a share of the budget, counted in running time,
    // never holds the thread longer than the entry itself may.
    m_heap.m_ceiling = m_heap.m_entryBegan + nanoseconds(RealTimeMultiple * m_heap.m_entrySeconds);
    m_heap.m_byBudget = false;
    if (m_heap.m_budget) {
        if (double left = m_heap.m_budget->secondsLeft(); left < m_heap.m_entrySeconds) {
            m_heap.m_entrySeconds = left;
            m_heap.m_byBudget = true;
        }
    }
    if (m_heap.m_withinOther) {
        // What the outer entry has left bounds it, in running time and in real time; its budget is
        // the outer one's, already counted.
        const double outerRan = double(m_outer->runningSoFar(steadyNanoseconds())) / 1e9;
        if (const double outerLeft = std::max(m_outer->m_entrySeconds - outerRan, 0.0);
            outerLeft < m_heap.m_entrySeconds) {
            m_heap.m_entrySeconds = outerLeft;
            m_heap.m_byBudget = false;
        }
        m_heap.m_ceiling = std::min(m_heap.m_ceiling, m_outer->m_ceiling);
    }
    m_heap.m_deadline = std::min(m_heap.m_entryBegan + nanoseconds(m_heap.m_entrySeconds), m_heap.m_ceiling);
}

ScriptHeap::Entry::~Entry()
{
    t_runningHeap = m_outer;
    m_heap.m_inScript = m_wasInScript;
    if (--m_heap.m_depth > 0)
        return;
    m_heap.m_deadline = 0;
    const bool memory = m_heap.m_spent;
    const bool stopped = m_heap.m_stopped || memory;
    const ScriptStop cause = memory              ? ScriptStop::Memory
                             : m_heap.m_byBudget ? ScriptStop::Budget
                                                 : ScriptStop::TimeLimit;
    const std::chrono::nanoseconds took(steadyNanoseconds() - m_heap.m_entryBegan);
    // Within another heap's entry, the time is that entry's to count.
    const bool counts = !std::exchange(m_heap.m_withinOther, false);
    if (m_heap.m_budget && counts) {
        const std::chrono::nanoseconds ran(runningNanoseconds() - m_heap.m_entryRunning);
        m_heap.m_budget->spend(std::clamp(ran, std::chrono::nanoseconds{}, took),
                               stopped && cause == ScriptStop::Budget);
    }
    const bool sharesTurns = m_heap.m_secondsInSpentTurn.has_value();
    if (!stopped) {
        // The pages' work that held the loop long without a limit stopping it holds the loop for
        // every page until it has caught up.
        if (sharesTurns && counts)
            PageTurn::addPagesWork(took, m_heap.m_stretch,
                                   std::chrono::duration_cast<PageTurn::Duration>(
                                       std::chrono::duration<double>(*m_heap.m_secondsInSpentTurn)));
        return;
    }
    if (cause == ScriptStop::TimeLimit && !m_heap.m_inSpentTurn)
        ++m_heap.m_timeLimitHits;
    // A script a limit stopped may have held the loop as long as the time limit: the other
    // pages wait for the loop to catch up.
    if (sharesTurns && (cause != ScriptStop::TimeLimit || !m_heap.m_inSpentTurn))
        PageTurn::spend();
    // A cut at the budget's share stops the budget's pages, which says so; the handler says the
    // stop of its page; what no one said is said here, once.
    bool said = cause == ScriptStop::Budget && m_heap.m_budget && counts;
    if (m_heap.m_stopHandler && m_heap.m_stopHandler(cause))
        said = true;
    if (!said && !m_heap.m_stopLine.empty())
        Foundation::log("%s", m_heap.m_stopLine);
    m_heap.m_stopLine.clear();
}

size_t ScriptHeap::externalBytes() const
{
    size_t total = 0;
    for (const size_t* bytes : m_external)
        total += *bytes;
    return total;
}

bool ScriptHeap::overBudget() const
{
    return m_bytes > m_limits.memoryBytes || externalBytes() > m_limits.memoryBytes - m_bytes;
}

void ScriptHeap::spend()
{
    if (m_spent || m_depth == 0)
        return;
    m_spent = true;
    kelmora_script_interrupt_soon(m_context);
    m_stopLine =
        Foundation::format("Script stopped: it spent its memory cap of %zu MB", m_limits.memoryBytes >> 20);
}

bool ScriptHeap::mayAllocate(size_t more)
{
    size_t used = m_bytes + externalBytes();
    size_t cap = m_limits.memoryBytes;
    if (used <= cap && more <= cap - used)
        return true;
    spend();
    size_t withReserve = cap + cap / 8;
    return used <= withReserve && more <= withReserve - used;
}

int64_t ScriptHeap::runningSoFar(int64_t now)
{
    const int64_t running = runningNanoseconds();
    if (m_runningLookAt != 0) {
        // The first read: what the entry ran until now counts whole.
        m_entryRunning = running - (now - m_entryBegan);
        m_runningLookAt = 0;
    }
    return std::min(running - m_entryRunning, now - m_entryBegan);
}

bool ScriptHeap::pastDeadline()
{
    if (m_deadline == 0)
        return false;
    if (m_spent)
        return true;
    if (m_stopped)
        return true;
    const int64_t now = steadyNanoseconds();
    if (m_runningLookAt != 0 && now > m_runningLookAt)
        runningSoFar(now);
    if (now <= m_deadline)
        return false;
    if (now < m_ceiling) {
        // Real time reached the limit: what of it the thread waited for a processor is not the
        // script's, so the deadline moves on to where the running clock reaches it (the running
        // clock is read only here, the check itself stays a look at the steady clock).
        const int64_t ran = runningSoFar(now);
        m_deadline = std::min(now + nanoseconds(m_entrySeconds) - ran, m_ceiling);
        if (now <= m_deadline)
            return false;
    }
    // Stopped at its real-time bound, it is said as stopped at its limit: which of the two came
    // first tells how busy the machine was, not what the script did.
    if (m_byBudget)
        m_stopLine = Foundation::format(
            "Script stopped: it ran past the %.3g s left of its pages' share of script time", m_entrySeconds);
    else if (m_inSpentTurn)
        m_stopLine =
            Foundation::format("Script stopped: it ran longer than %g s, what a turn of the main loop "
                               "has left once a script ran into its time limit",
                               m_entrySeconds);
    else
        m_stopLine = Foundation::format("Script stopped: it ran longer than %g s", m_entrySeconds);
    m_stopped = true;
    return true;
}

std::chrono::nanoseconds ScriptHeap::timeLeft() const
{
    if (m_deadline == 0 || m_stopped || m_spent)
        return {};
    return std::chrono::nanoseconds(std::max<int64_t>(0, m_deadline - steadyNanoseconds()));
}

void ScriptHeap::waitedOutItsTime()
{
    if (m_deadline == 0 || m_stopped || m_spent)
        return;
    m_deadline = std::min(m_deadline, steadyNanoseconds() - 1);
    m_ceiling = m_deadline;
}

void ScriptHeap::checkStep(duk_context* context)
{
    if (!m_inScript || !pastDeadline())
        return;
    // The script may catch this error: its very next instruction fails again.
    kelmora_script_interrupt_soon(context);
    duk_error(context, DUK_ERR_RANGE_ERROR, "execution timeout");
}

void ScriptHeap::checkAfterNative(duk_context* context)
{
    if (!m_inScript || m_depth == 0)
        return;
    if (!m_spent && overBudget())
        spend();
    if (m_spent)
        duk_error(context, DUK_ERR_RANGE_ERROR, "out of memory: the memory cap is spent");
    // The engine looks at the clock only every some hundred thousand instructions: a script
    // calling a native that takes its time (a DOM change, a serialisation) would run that many
    // calls past its limit.
    checkStep(context);
}

void* ScriptHeap::allocate(void* heap, size_t size)
{
    auto* self = static_cast<ScriptHeap*>(heap);
    if (!self->mayAllocate(size))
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
    if (size > old && !self->mayAllocate(size - old))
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

// The Function constructor's compile: the function read back from the bytecode kept for its text
// (the constructor's whole function expression), when there is some. The text is on the stack
// top; a function read back is pushed above it.
extern "C" int kelmora_function_from_kept(void* context)
{
    auto* c = static_cast<duk_context*>(context);
    duk_size_t length = 0;
    const char* source = duk_get_lstring(c, -1, &length);
    if (!source)
        return 0;
    auto bytecode = WebKit::Detail::CompiledScripts::shared().find(
        {source, length}, WebKit::FunctionConstructorName, DUK_COMPILE_FUNCEXPR);
    if (!bytecode)
        return 0;
    void* buffer = duk_push_fixed_buffer(c, bytecode->size());
    std::copy(bytecode->begin(), bytecode->end(), static_cast<char*>(buffer));
    duk_load_function(c);
    return 1;
}

// Keeps the bytecode of the function the Function constructor just compiled (on the stack top,
// its text two below). A dump that fails (the heap's cap) keeps nothing and changes nothing.
extern "C" void kelmora_function_keep(void* context)
{
    auto* c = static_cast<duk_context*>(context);
    duk_size_t length = 0;
    const char* source = duk_get_lstring(c, -3, &length);
    if (!source)
        return;
    duk_dup_top(c);
    if (duk_safe_call(c, &WebKit::dumpFunction, nullptr, 1, 1) == 0) {
        duk_size_t size = 0;
        const auto* bytes = static_cast<const char*>(duk_get_buffer(c, -1, &size));
        WebKit::Detail::CompiledScripts::shared().keep({source, length}, WebKit::FunctionConstructorName,
                                                       DUK_COMPILE_FUNCEXPR, std::string(bytes, size));
    }
    duk_pop(c);
}

extern "C" int kelmora_script_timed_out(void* udata)
{
    // Heaps made without a ScriptHeap (the engine's default allocator) have no limit.
    return udata && static_cast<WebKit::ScriptHeap*>(udata)->pastDeadline() ? 1 : 0;
}

extern "C" int kelmora_heap_end_finalizes(void* udata)
{
    return !udata || static_cast<WebKit::ScriptHeap*>(udata)->endFinalizes() ? 1 : 0;
}

namespace {

// What a call into script leaves of the thread's native stack at least: an error thrown there
// still needs room to be made and to unwind (more under the sanitizers, whose frames are larger).
constexpr size_t NativeStackReserve = 512u << 10;

// The lowest address a call into script may find its frame at on this thread (none: unknown).
const char* nativeStackFloor()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return nullptr;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    if (!known || size <= 2 * NativeStackReserve)
        return nullptr;
    return static_cast<const char*>(lowest) + NativeStackReserve;
}

} // namespace

extern "C" int kelmora_native_stack_low(void)
{
    thread_local const char* const floor = nativeStackFloor();
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    return floor && here < floor ? 1 : 0;
}

extern "C" double kelmora_script_now_ms(void)
{
    return Foundation::Clock::now() * 1000.0;
}

thread_local int kelmora_script_steps_left = WebKit::StepsPerCheck;

extern "C" void kelmora_script_step_check(void* udata, void* context)
{
    kelmora_script_steps_left = WebKit::StepsPerCheck;
    if (udata)
        static_cast<WebKit::ScriptHeap*>(udata)->checkStep(static_cast<duk_context*>(context));
}
