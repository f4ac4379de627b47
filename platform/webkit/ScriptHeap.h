// A script heap: one Duktape heap with a memory cap and a time limit for every entry into
// script from native code. The time limit counts the thread's running time (the time that passes
// less what the thread waits for a processor, Foundation/ProcessorWait.h), so a busy machine,
// which hands the thread its processor slowly, stops no script that would end in time on a quiet
// one; in real time an entry still ends at RealTimeMultiple times its limit at the latest, however
// slowly the machine runs it. A script that runs past the time limit, or that spends the memory
// cap, is stopped with an error no script can swallow (the check keeps failing until control
// is back in native code); the time is checked in script and inside the engine's built-ins
// (property reads and writes, regular expressions). Memory that the heap's owner keeps for
// the script outside the heap (a page's DOM) can count against the same cap. Spending the cap
// does not make every allocation fail at once: a reserve of an eighth more lets the stopped
// script unwind, so the engine does not collect the full heap again and again for
// allocations that cannot succeed; past the reserve allocations fail (a RangeError). Engine
// errors are C++ exceptions, so native functions are ordinary C++ and may throw; their
// message becomes the script's Error. A heap belongs to the thread that made it.
#pragma once

#include "duktape.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace WebKit {

// What stopped an entry into script.
enum class ScriptStop {
    TimeLimit, // it ran past its own time limit
    Memory,    // the heap spent its memory cap
    Budget,    // it ran past what was left of the budget its heap draws on
};

// A share of script time that several heaps draw on together over time (the pages of one web
// view: FrameTreeBudget), besides each entry's own time limit. The share counts the thread's
// running time, as the time limit does: what an entry held its thread, less what the thread
// waited for a processor meanwhile, so a busy machine does not spend the pages' share for them.
class ScriptTimeBudget {
public:
    virtual ~ScriptTimeBudget() = default;
    // The most an entry starting now may take, in seconds of running time; none (0 or less) once
    // it is spent.
    virtual double secondsLeft() = 0;
    // An entry ended having held its thread `took` of running time; `cut`: it was stopped at what
    // was left (the share is spent: the budget stops what draws on it, and says so).
    virtual void spend(std::chrono::nanoseconds took, bool cut) = 0;
};

struct ScriptLimits {
    size_t memoryBytes = 64u << 20;
    double seconds = 2.0; // per outermost entry into script
};

// What running a piece of script came to. `value` is the result's string form ("" for
// undefined and null); on failure `error` holds the thrown value's string form.
struct ScriptOutcome {
    bool ok = false;
    bool stopped = false;     // a limit stopped it (or scripts are disabled)
    bool outOfMemory = false; // of them, the memory cap
    bool refused = false;     // nothing ran: scripts are disabled
    std::string value;
    std::string error;
};

class ScriptHeap {
public:
    explicit ScriptHeap(ScriptLimits limits = {});
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    duk_context* context() const { return m_context; }
    const ScriptLimits& limits() const { return m_limits; }
    size_t bytesInUse() const { return m_bytes; }
    // What counts against the cap: the heap and the counts named with countAlso.
    size_t bytesCounted() const { return m_bytes + externalBytes(); }
    // Bytes kept outside the heap for its script (read at every check) count against the cap;
    // an owner may name several such counts.
    void countAlso(const size_t* externalBytes) { m_external.push_back(externalBytes); }
    // The heap and what counts with it have spent the cap.
    bool overBudget() const;
    // Called when an outermost entry into script ended because a limit stopped it, naming the
    // limit; it answers whether it said the stop (its page stopped, in a line of its own). A stop
    // no one else said (nor the budget, whose share it spent) is logged here, in one line. It must
    // not destroy the heap.
    void setStopHandler(std::function<bool(ScriptStop)> handler) { m_stopHandler = std::move(handler); }
    // How many outermost entries the time limit stopped so far.
    int timeLimitHits() const { return m_timeLimitHits; }
    // Heaps on the main thread that share its run loop's turns (pages' heaps) spend and heed them
    // together (PageTurn): an entry that a limit stopped (it ran into its time limit or its
    // budget's share, or spent the memory cap, which may take as long) spends the turn, and each
    // entry counts as the pages' work that, once it held the loop longer than `stretch` together
    // (less what the loop had of its own in between), holds it, so the loop catches up between
    // any two such stretches (past it, the pages have `secondsInSpentTurn` after each catching
    // up, PageTurn::addPagesWork). In a spent turn an entry of any such heap
    // gets at most `secondsInSpentTurn`, and one stopped there is not counted as a hit (its page
    // did not run away). A heap that does not share turns neither spends them nor is held by them.
    void shareTurns(double secondsInSpentTurn, std::chrono::steady_clock::duration stretch)
    {
        m_secondsInSpentTurn = secondsInSpentTurn;
        m_stretch = stretch;
    }
    // The heap's entries draw on `budget` besides their own time limit: an entry runs at most what
    // is left of it in running time (none runs once it is spent) and tells it the running time it
    // took.
    void drawOn(std::shared_ptr<ScriptTimeBudget> budget) { m_budget = std::move(budget); }

    // The heap's end runs no finalizers: its objects are freed as they are, without the full
    // collections the engine makes first to find and finalize them. For an owner that itself
    // releases everything its finalizers would (a page's bindings drop their node wrappers).
    void endWithoutFinalizers() { m_endFinalizes = false; }
    bool endFinalizes() const { return m_endFinalizes; }

    // From now on nothing runs: every entry answers at once as stopped.
    void disable() { m_disabled = true; }
    bool isDisabled() const { return m_disabled; }
    // Whether script runs now (an entry into it has not returned).
    bool isRunning() const { return m_depth > 0; }
    // What the running entry has left before its limit stops it (none when no script runs): how
    // long a native call it makes may wait for something (a synchronous request).
    std::chrono::nanoseconds timeLeft() const;
    // A native call of the running entry waited all of what timeLeft() gave it: the wait was the
    // script's own time, so its next check stops it at its limit, however long the thread waited
    // for a processor before (which would otherwise move the limit on).
    void waitedOutItsTime();

    // Runs `source` as global program code (declarations become globals).
    ScriptOutcome run(std::string_view source, std::string_view fileName = "script");
    // Evaluates `source` as an expression or statements in the global scope and gives the
    // completion value (what a web view's synchronous evaluation answers).
    ScriptOutcome evaluate(std::string_view source, std::string_view fileName = "eval");
    // Calls the function below `argumentCount` arguments on the stack with `this` undefined
    // (or, with `withThis`, the function, then `this`, then the arguments); pops them all.
    ScriptOutcome call(duk_idx_t argumentCount, bool withThis = false);
    // Runs `work` on the heap's context as an entry into script from native code, in a protected
    // call: what it runs (a property read with its getters, a call) has the limits, the budget and
    // the stop rules of any entry, and an error it throws fails the outcome (its string form) where
    // it would end the process outside. `work` leaves the stack as it found it.
    ScriptOutcome enter(const std::function<void(duk_context*)>& work);
    // Runs `work` on the heap's context as native work (NativeWork) in a protected call: an engine
    // error it throws (out of memory) fails it, its string form in `error`, where it would end the
    // process outside. `work` leaves the stack as it found it. Whether it ran to its end.
    bool protect(const std::function<void(duk_context*)>& work, std::string* error = nullptr);

    // A native function: reads its arguments from the context, pushes at most one result
    // and returns 1 (result) or 0 (undefined). It lives as long as the heap.
    using Native = std::function<duk_ret_t(duk_context*)>;
    // Pushes a script function object backed by `native`.
    void pushFunction(Native native, duk_idx_t argumentCount = DUK_VARARGS);
    // Defines `name` on the object at `objectIndex` as a function backed by `native`.
    void defineFunction(duk_idx_t objectIndex, const char* name, Native native,
                        duk_idx_t argumentCount = DUK_VARARGS);

    // The string form of the value at `index`, as the web view reports values: "" for
    // undefined and null. Never throws.
    static std::string stringOf(duk_context* context, duk_idx_t index);

    // Marks an entry into script from native code: the outermost one starts the clock. An entry
    // made while another heap's script runs on this thread (a page's script calling into another
    // page's, WindowProxies) is part of that one's: it ends by that one's deadline at the latest,
    // and that one counts the time against the budget and the main loop's turn, so heaps that call
    // each other hold the thread no longer than one entry may.
    class Entry {
    public:
        explicit Entry(ScriptHeap& heap);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        ScriptHeap& m_heap;
        bool m_wasInScript;
        ScriptHeap* m_outer; // the heap whose entry ran on this thread before this one
    };
    // Marks native work on the heap that must not be cut off halfway (bookkeeping that reads
    // and writes the heap's objects): the built-ins' step checks do not stop it; scripts it
    // runs are entries of their own.
    class NativeWork {
    public:
        explicit NativeWork(ScriptHeap& heap) : m_heap(heap), m_wasInScript(heap.m_inScript)
        {
            heap.m_inScript = false;
        }
        ~NativeWork() { m_heap.m_inScript = m_wasInScript; }
        NativeWork(const NativeWork&) = delete;
        NativeWork& operator=(const NativeWork&) = delete;

    private:
        ScriptHeap& m_heap;
        bool m_wasInScript;
    };

    // Engine hooks (called from the engine through the adjusted configuration).
    bool pastDeadline();
    // Inside a built-in, every few thousand steps: throws the engine's RangeError when the
    // running script is to stop.
    void checkStep(duk_context* context);
    // After every native function: a native that spent the cap (DOM nodes) stops the script.
    void checkAfterNative(duk_context* context);
    // The native of a function pushFunction made, by its place.
    const Native& nativeAt(size_t index) const { return m_natives[index]; }
    static void* allocate(void* heap, size_t size);
    static void* reallocate(void* heap, void* pointer, size_t size);
    static void release(void* heap, void* pointer);

    // How many times its limit an entry may take in real time at most, when the machine keeps its
    // thread from a processor that long: a stalled machine does not hold the thread for ever.
    static constexpr double RealTimeMultiple = 10;

private:
    ScriptOutcome finish(bool ok);
    // The running entry's running time by `now` (steady-clock nanoseconds), never more than its
    // real time; the first read of the running clock in an entry that began without it.
    int64_t runningSoFar(int64_t now);
    // An entry that cannot run (scripts disabled): what was pushed for it is popped and the
    // outcome says stopped.
    std::optional<ScriptOutcome> refuse(duk_idx_t pushed);
    bool mayAllocate(size_t more);
    size_t externalBytes() const;
    void spend();

    ScriptLimits m_limits;
    duk_context* m_context = nullptr;
    size_t m_bytes = 0;
    std::vector<const size_t*> m_external;
    int m_depth = 0;
    // When the running entry's limit is next looked at (its running time can have reached the limit
    // only past it), in steady-clock nanoseconds; 0 while no script runs.
    int64_t m_deadline = 0;
    std::optional<double> m_secondsInSpentTurn; // set for a heap that shares turns
    std::chrono::steady_clock::duration m_stretch{};
    std::shared_ptr<ScriptTimeBudget> m_budget;
    double m_entrySeconds = 0;   // the running entry's limit, in running time
    int64_t m_entryBegan = 0;    // steady-clock nanoseconds
    int64_t m_entryRunning = 0;  // the thread's running clock when it began, in nanoseconds
    int64_t m_runningLookAt = 0; // while m_entryRunning is unknown: when to read it (steady clock)
    int64_t m_ceiling = 0;       // the running entry's bound in real time, steady-clock nanoseconds
    bool m_inSpentTurn = false;  // the running entry began in a spent turn, with the shorter limit
    bool m_byBudget = false;     // the running entry's limit is what its budget had left
    bool m_withinOther = false;  // the running entry is part of another heap's (Entry)
    bool m_stopped = false;
    bool m_spent = false; // the memory cap stopped the running script
    bool m_inScript = false;
    bool m_disabled = false;
    bool m_endFinalizes = true;
    int m_timeLimitHits = 0;
    std::function<bool(ScriptStop)> m_stopHandler;
    std::string m_stopLine; // what stopped the running entry, said when no one else says it
    std::deque<Native> m_natives;
};

} // namespace WebKit
