// A script heap: one Duktape heap with a memory cap (its own allocator refuses to grow past
// it, which the engine reports as a RangeError) and a time limit for every entry into script
// from native code (a runaway loop is stopped with an error no script can swallow, since the
// check keeps failing until control is back in native code). Engine errors are C++
// exceptions, so native functions are ordinary C++ and may throw; their message becomes the
// script's Error. A heap belongs to the thread that made it.
#pragma once

#include "duktape.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace WebKit {

struct ScriptLimits {
    size_t memoryBytes = 64u << 20;
    double seconds = 2.0; // per outermost entry into script
};

// What running a piece of script came to. `value` is the result's string form ("" for
// undefined and null); on failure `error` holds the thrown value's string form.
struct ScriptOutcome {
    bool ok = false;
    bool stopped = false; // the time limit ran out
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

    // Runs `source` as global program code (declarations become globals).
    ScriptOutcome run(std::string_view source, std::string_view fileName = "script");
    // Evaluates `source` as an expression or statements in the global scope and gives the
    // completion value (what a web view's synchronous evaluation answers).
    ScriptOutcome evaluate(std::string_view source, std::string_view fileName = "eval");
    // Calls the function below `argumentCount` arguments on the stack with `this` undefined
    // (or, with `withThis`, the function, then `this`, then the arguments); pops them all.
    ScriptOutcome call(duk_idx_t argumentCount, bool withThis = false);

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

    // Marks an entry into script from native code: the outermost one starts the clock.
    class Entry {
    public:
        explicit Entry(ScriptHeap& heap);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        ScriptHeap& m_heap;
    };

    // Engine hooks (called from the engine through the adjusted configuration).
    bool pastDeadline();
    static void* allocate(void* heap, size_t size);
    static void* reallocate(void* heap, void* pointer, size_t size);
    static void release(void* heap, void* pointer);

private:
    ScriptOutcome finish(bool ok);

    ScriptLimits m_limits;
    duk_context* m_context = nullptr;
    size_t m_bytes = 0;
    int m_depth = 0;
    int64_t m_deadline = 0; // steady-clock nanoseconds; 0 while no script runs
    bool m_stopped = false;
    std::deque<Native> m_natives;
};

} // namespace WebKit
