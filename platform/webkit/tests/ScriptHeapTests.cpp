#include "platform/webkit/ScriptHeap.h"

#include "platform/foundation/RunLoop.h"
#include "platform/webkit/PageTurn.h"
#include "testing/CrowdedProcessor.h"
#include "testing/LogCapture.h"

#include "testing/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using WebKit::PageTurn;
using WebKit::ScriptHeap;
using WebKit::ScriptLimits;
using WebKit::ScriptStop;

using namespace std::chrono_literals;

TEST(ScriptHeap, EvaluationGivesTheCompletionValuesStringForm)
{
    ScriptHeap heap;
    struct Case {
        const char* source;
        const char* value;
    } cases[] = {
        {"1 + 2", "3"},
        {"'при' + 'вет'", "привет"},
        {"undefined", ""},
        {"null", ""},
        {"[1, [2, 3]]", "1,2,3"},
        {"var answer = 42; answer", "42"},
        {"answer * 2", "84"}, // a global from the evaluation before
        {"({}).toString()", "[object Object]"},
    };
    for (const auto& c : cases) {
        auto outcome = heap.evaluate(c.source);
        EXPECT_TRUE(outcome.ok) << c.source << ": " << outcome.error;
        EXPECT_EQ(outcome.value, c.value) << c.source;
    }
}

TEST(ScriptHeap, ErrorsAreReportedAndTheHeapGoesOn)
{
    ScriptHeap heap;
    auto syntax = heap.run("function (", "broken.js");
    EXPECT_FALSE(syntax.ok);
    EXPECT_NE(syntax.error.find("SyntaxError"), std::string::npos) << syntax.error;
    auto thrown = heap.evaluate("throw new TypeError('nope')");
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.error, "TypeError: nope");
    EXPECT_EQ(heap.evaluate("'still here'").value, "still here");
}

TEST(ScriptHeap, NativeFunctionsTakeArgumentsAndTheirExceptionsBecomeScriptErrors)
{
    ScriptHeap heap;
    duk_context* context = heap.context();
    duk_push_global_object(context);
    heap.defineFunction(
        -1, "twice",
        [](duk_context* c) {
            duk_push_number(c, 2 * duk_require_number(c, 0));
            return duk_ret_t(1);
        },
        1);
    heap.defineFunction(
        -1, "fail",
        [](duk_context*) -> duk_ret_t {
            std::string owned = "a native failure"; // unwound, not jumped over
            throw std::runtime_error(owned);
        },
        0);
    duk_pop(context);

    EXPECT_EQ(heap.evaluate("twice(21)").value, "42");
    EXPECT_EQ(heap.evaluate("try { fail() } catch (e) { 'caught: ' + e.message }").value,
              "caught: a native failure");
    auto wrongType = heap.evaluate("twice('x')");
    EXPECT_FALSE(wrongType.ok);
    EXPECT_NE(wrongType.error.find("TypeError"), std::string::npos) << wrongType.error;
}

TEST(ScriptHeap, ItsEndRunsFinalizersUnlessItsOwnerReleasesWhatTheyWouldItself)
{
    for (bool finalizes : {true, false}) {
        int finalized = 0;
        {
            ScriptHeap heap;
            if (!finalizes)
                heap.endWithoutFinalizers();
            duk_context* context = heap.context();
            heap.run("var kept = {}; (function () { var dropped = {}; })();");
            duk_get_global_string(context, "kept");
            heap.pushFunction(
                [&](duk_context*) {
                    ++finalized;
                    return duk_ret_t(0);
                },
                2);
            duk_set_finalizer(context, -2);
            duk_pop(context);
            EXPECT_EQ(finalized, 0); // still reachable
        }
        EXPECT_EQ(finalized, finalizes ? 1 : 0) << (finalizes ? "finalizing end" : "plain end");
    }
}

TEST(ScriptHeap, ARunawayScriptIsStoppedEvenIfItCatchesAndTheHeapStaysUsable)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.2});
    for (const char* source : {"for (;;) {}", "for (;;) { try { for (;;) {} } catch (e) {} }"}) {
        auto outcome = heap.run(source, "loop.js");
        EXPECT_FALSE(outcome.ok) << source;
        EXPECT_TRUE(outcome.stopped) << source;
    }
    auto after = heap.evaluate("6 * 7");
    EXPECT_TRUE(after.ok);
    EXPECT_FALSE(after.stopped);
    EXPECT_EQ(after.value, "42");
}

// Spending the cap stops the script at once, even one that catches (no collection after
// collection for allocations that cannot succeed), the heap staying within its reserve; once
// what the script held is garbage the heap runs scripts again.
TEST(ScriptHeap, TheMemoryCapStopsTheScriptNotTheProcess)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 4u << 20, .seconds = 30});
    std::vector<ScriptStop> stops;
    heap.setStopHandler([&](ScriptStop cause) {
        stops.push_back(cause);
        return false;
    });
    auto outcome = heap.run("(function () { var keep = []; for (;;) { try { "
                            "keep.push('x'.repeat(1000) + keep.length); } catch (e) {} } })()");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.outOfMemory);
    EXPECT_LE(heap.bytesInUse(), size_t(4u << 20) + (size_t(4u << 20) / 8));
    EXPECT_EQ(stops, std::vector<ScriptStop>{ScriptStop::Memory});
    EXPECT_EQ(heap.evaluate("'usable'").value, "usable");
    EXPECT_EQ(heap.timeLimitHits(), 0);
}

// Memory the heap's owner keeps for its script counts against the cap: a native that pushes it
// past the cap stops the script, and so does the cap still spent when the next one begins.
TEST(ScriptHeap, MemoryKeptOutsideTheHeapCountsAgainstTheCap)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 4u << 20, .seconds = 5});
    size_t outside = 0;
    heap.countAlso(&outside);
    duk_context* context = heap.context();
    duk_push_global_object(context);
    heap.defineFunction(
        -1, "grow",
        [&](duk_context*) {
            outside += 1u << 20;
            return duk_ret_t(0);
        },
        0);
    duk_pop(context);
    auto outcome = heap.run("var calls = 0; for (;;) { try { grow(); calls++; } catch (e) {} }");
    EXPECT_TRUE(outcome.outOfMemory);
    EXPECT_TRUE(heap.evaluate("calls").outOfMemory);
    outside = 0;
    EXPECT_EQ(heap.evaluate("calls").value, "3");
}

// The time limit holds inside the engine's built-ins too: walking a huge array-like and a
// regular expression that backtracks for ever are stopped like a loop in script.
TEST(ScriptHeap, BuiltInsThatRunForeverAreStoppedAtTheLimit)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.2});
    for (const char* source : {"[].indexOf.call({length: 2e9}, 1)", "[].reverse.call({length: 2e9})",
                               "/(x+x+)+y/.test('xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx')",
                               "try { [].lastIndexOf.call({length: 2e9}, 1) } catch (e) {} for (;;) {}"}) {
        auto outcome = heap.run(source, "builtin.js");
        EXPECT_TRUE(outcome.stopped) << source;
        EXPECT_FALSE(outcome.ok) << source;
    }
    EXPECT_EQ(heap.timeLimitHits(), 4);
    EXPECT_EQ(heap.evaluate("6 * 7").value, "42");
}

// Time spent inside native functions counts: a script that calls a slow native in a loop, with
// no property read between the calls, is stopped as soon as a call ends past the limit, not at
// the engine's own look at the clock some hundred thousand instructions on (tens of thousands
// of calls later).
TEST(ScriptHeap, TimeSpentInNativesStopsTheScriptAtTheLimit)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.2});
    duk_context* context = heap.context();
    int calls = 0;
    duk_push_global_object(context);
    heap.defineFunction(
        -1, "slow",
        [&](duk_context*) {
            ++calls;
            auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
            while (std::chrono::steady_clock::now() < until) {
            }
            return duk_ret_t(0);
        },
        0);
    duk_pop(context);
    auto outcome = heap.run("(function (call) { for (;;) { try { call(); } catch (e) {} } })(slow)");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(heap.timeLimitHits(), 1);
    // Two thousand calls fit in the limit; fewer run where the machine is busy.
    EXPECT_LT(calls, 10000);
}

// A run into the time limit spends the main loop's turn for every heap that shares turns: until
// a turn has passed, an entry gets the short limit and is not counted as a hit; a short one
// still runs. A heap that does not share turns keeps its own limit. The short limit is wall
// time, as the loop's stall is: long enough that a loaded machine taking the processor from
// the test for a few time slices does not stop the short script too.
TEST(ScriptHeap, ARunIntoTheTimeLimitSpendsTheTurnForEveryHeapThatSharesTurns)
{
    Testing::LogCapture log;
    const ScriptLimits limits{.memoryBytes = 16u << 20, .seconds = 0.5};
    ScriptHeap first(limits), second(limits);
    first.shareTurns(0.2, 10s);
    second.shareTurns(0.2, 10s);
    ASSERT_FALSE(PageTurn::isSpent());
    EXPECT_TRUE(first.run("for (;;) {}").stopped);
    EXPECT_EQ(first.timeLimitHits(), 1);
    ASSERT_TRUE(PageTurn::isSpent());

    EXPECT_EQ(second.evaluate("6 * 7").value, "42");
    EXPECT_TRUE(second.run("for (;;) {}").stopped);
    EXPECT_EQ(second.timeLimitHits(), 0);
    EXPECT_TRUE(
        log.contains("Script stopped: it ran longer than 0.2 s, what a turn of the main loop has left"));
    ScriptHeap own(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.5});
    EXPECT_TRUE(own.run("for (;;) {}").stopped);
    EXPECT_EQ(own.timeLimitHits(), 1);

    ASSERT_TRUE(Foundation::RunLoop::main().runUntil([] { return !PageTurn::isSpent(); }));
    EXPECT_TRUE(second.run("for (;;) {}").stopped);
    EXPECT_EQ(second.timeLimitHits(), 1);
    EXPECT_EQ(log.count("Script stopped: it ran longer than 0.5 s"), 3u);
}

TEST(ScriptHeap, DateFollowsTheSystemClock)
{
    Testing::ManualClock clock(1700000000.0);
    ScriptHeap heap;
    EXPECT_EQ(heap.evaluate("Date.now()").value, "1700000000000");
    clock.advance(1.5);
    EXPECT_EQ(heap.evaluate("new Date().getTime()").value, "1700000001500");
}

// A share of script time that hands out what it has and keeps what it is told.
struct RecordingBudget : WebKit::ScriptTimeBudget {
    double left = 0;
    std::vector<bool> cuts; // one a spend: whether the entry was stopped at what was left
    double secondsLeft() override { return left; }
    void spend(std::chrono::nanoseconds took, bool cut) override
    {
        left -= std::chrono::duration<double>(took).count();
        cuts.push_back(cut);
    }
};

// An entry runs at most what the budget its heap draws on has left: one that keeps within it
// tells the budget what it took, one that runs past it is stopped for the budget (not counted as
// a run into the heap's own time limit, which is far off), and none runs once it is spent.
TEST(ScriptHeap, AnEntryRunsAtMostWhatItsBudgetHasLeft)
{
    Testing::LogCapture log;
    ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 30});
    auto budget = std::make_shared<RecordingBudget>();
    budget->left = 1;
    heap.drawOn(budget);
    std::vector<ScriptStop> stops;
    heap.setStopHandler([&](ScriptStop cause) {
        stops.push_back(cause);
        return false;
    });

    EXPECT_EQ(heap.evaluate("6 * 7").value, "42");
    EXPECT_EQ(budget->cuts, std::vector<bool>{false});
    EXPECT_LT(budget->left, 1) << "what the entry took";
    budget->left = 0.3;
    auto outcome = heap.run("for (;;) {}");
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(stops, std::vector<ScriptStop>{ScriptStop::Budget});
    EXPECT_EQ(budget->cuts, (std::vector<bool>{false, true}));
    EXPECT_EQ(heap.timeLimitHits(), 0);
    // The budget, which stops what draws on it, says the stop.
    EXPECT_FALSE(log.contains("Script stopped")) << ::testing::PrintToString(log.lines());

    budget->left = 0;
    auto refused = heap.evaluate("6 * 7");
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(budget->cuts.size(), 2u) << "nothing ran";
}

// On a busy machine the budget counts what the entries ran, not the time the thread waited for a
// processor: an entry spinning 600 ms of real time with its processor shared four ways tells it
// about a quarter of that, and one stopped at what the budget had left runs that long in running
// time, however much longer it takes in real time; its own time limit is far off.
TEST(ScriptHeap, ABusyMachineSpendsNoBudget)
{
    ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 30});
    auto budget = std::make_shared<RecordingBudget>();
    budget->left = 100;
    heap.drawOn(budget);
    std::vector<ScriptStop> stops;
    heap.setStopHandler([&](ScriptStop cause) {
        stops.push_back(cause);
        return false;
    });
    Testing::CrowdedProcessor crowded;

    auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(heap.evaluate("var t = Date.now(); while (Date.now() - t < 600) {}").ok);
    std::chrono::duration<double> real = std::chrono::steady_clock::now() - began;
    EXPECT_LT(100 - budget->left, real.count() / 2) << "real time " << real.count() << " s";

    budget->left = 0.2;
    began = std::chrono::steady_clock::now();
    EXPECT_TRUE(heap.run("for (;;) {}").stopped);
    real = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(stops, std::vector<ScriptStop>{ScriptStop::Budget});
    EXPECT_GT(real.count(), 0.4) << "stopped at 0.2 s of real time";
    EXPECT_LT(budget->left, 0.05) << "what was left, spent";
}

// On a busy machine an entry's time limit counts what it ran, not what its thread waited for a
// processor, so honest work that takes longer only in real time is not stopped; a runaway on a
// machine that hardly runs it still ends, at RealTimeMultiple times its limit in real time.
TEST(ScriptHeap, TheTimeLimitCountsRunningTimeAndRealTimeBoundsIt)
{
    using Seconds = std::chrono::duration<double>;
    struct Row {
        const char* name;
        int busyThreads; // sharing the processor with the script
        const char* script;
        bool stops;
        double realAtLeast, realAtMost; // seconds
    };
    // The limit is 0.5 s: 1 s of real time with the processor shared four ways is about 0.25 s of
    // running time; a runaway given a twentieth of a processor reaches 0.5 s of running time only
    // after some 10 s, and the real-time bound (5 s) ends it first.
    const Row rows[] = {
        {"honest work, slowed down", 3, "var t = Date.now(); while (Date.now() - t < 1000) {}", false, 1, 60},
        {"a runaway, slowed down", 3, "for (;;) {}", true, 0.5, 5 + 1.5},
        {"a runaway, all but stalled", 19, "for (;;) {}", true, 5, 5 + 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptHeap heap(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.5});
        std::vector<ScriptStop> stops;
        heap.setStopHandler([&](ScriptStop cause) {
            stops.push_back(cause);
            return false;
        });
        Testing::CrowdedProcessor crowded(row.busyThreads);
        const auto began = std::chrono::steady_clock::now();
        const WebKit::ScriptOutcome outcome = heap.run(row.script);
        const Seconds real = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(outcome.stopped, row.stops) << outcome.error;
        EXPECT_EQ(stops.size(), row.stops ? 1u : 0u);
        EXPECT_GE(real.count(), row.realAtLeast);
        EXPECT_LE(real.count(), row.realAtMost);
    }
}

// An entry into one heap made while another heap's script runs (a page calling into another page's
// script) is part of that entry: it ends by the outer entry's deadline, however far its own limit
// is, and the time is told to the budget they share once, by the outer entry. An error of the inner
// heap is its own (the outer one's script goes on), and both heaps stay usable.
TEST(ScriptHeap, AnEntryInsideAnotherHeapsEndsByThatOnesDeadlineAndCountsOnce)
{
    Testing::LogCapture log;
    ScriptHeap outer(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 0.3});
    ScriptHeap inner(ScriptLimits{.memoryBytes = 16u << 20, .seconds = 60});
    auto budget = std::make_shared<RecordingBudget>();
    budget->left = 100;
    outer.drawOn(budget);
    inner.drawOn(budget);
    std::vector<WebKit::ScriptOutcome> innerOutcomes;
    duk_push_global_object(outer.context());
    outer.defineFunction(-1, "inner", [&](duk_context* c) {
        std::string source = duk_safe_to_string(c, 0);
        innerOutcomes.push_back(inner.enter([&](duk_context* ic) {
            duk_eval_string(ic, source.c_str());
            duk_pop(ic);
        }));
        duk_push_boolean(c, innerOutcomes.back().ok);
        return duk_ret_t(1);
    });
    duk_pop(outer.context());

    EXPECT_EQ(outer.evaluate("inner('var x = 6 * 7') + ' ' + inner('throw new Error(\"inner\")')").value,
              "true false");
    ASSERT_EQ(innerOutcomes.size(), 2u);
    EXPECT_EQ(innerOutcomes[1].error, "Error: inner");
    EXPECT_EQ(budget->cuts.size(), 1u) << "the outer entry alone tells the budget";

    auto began = std::chrono::steady_clock::now();
    auto outcome = outer.run("inner('for (;;) {}')");
    EXPECT_LT(std::chrono::steady_clock::now() - began, 30s) << "the inner entry ran past the outer deadline";
    EXPECT_TRUE(outcome.stopped);
    ASSERT_EQ(innerOutcomes.size(), 3u);
    EXPECT_TRUE(innerOutcomes[2].stopped);
    EXPECT_EQ(budget->cuts.size(), 2u);
    EXPECT_EQ(inner.evaluate("x").value, "42");
    EXPECT_EQ(outer.evaluate("6 * 7").value, "42");
}

// Entries that hold the loop longer than the stretch together before it catches up, though no
// limit stops them (an interval spinning just under the time limit, or short runs of several
// heaps), hold the turn for every heap that shares turns: the work that can wait waits until the
// loop has caught up, while entries keep their own limits.
TEST(ScriptHeap, EntriesThatHoldTheLoopLongHoldTheTurnUntilItHasCaughtUp)
{
    const ScriptLimits limits{.memoryBytes = 16u << 20, .seconds = 5};
    ScriptHeap first(limits), second(limits);
    first.shareTurns(0.02, 100ms);
    second.shareTurns(0.02, 100ms);
    auto spin = [](int milliseconds) {
        return "var t = Date.now(); while (Date.now() - t < " + std::to_string(milliseconds) + ") {} 'spun'";
    };
    for (int each : {150, 60}) {
        SCOPED_TRACE(each);
        ASSERT_FALSE(PageTurn::isTaken());
        EXPECT_EQ(first.run(spin(each)).value, "spun");
        EXPECT_EQ(second.run(spin(each)).value, "spun");
        EXPECT_TRUE(PageTurn::isTaken());
        EXPECT_FALSE(PageTurn::isSpent());
        bool waited = false;
        PageTurn::whenFree([&] { waited = true; });
        EXPECT_FALSE(waited);
        EXPECT_EQ(second.evaluate(spin(each)).value, "spun") << "an entry keeps its own limit";

        ASSERT_TRUE(Foundation::RunLoop::main().runUntil([&] { return waited; }, 10s));
        EXPECT_FALSE(PageTurn::isTaken());
    }
    EXPECT_EQ(first.timeLimitHits() + second.timeLimitHits(), 0);
}

// The template engine the ad pages embed (fetched from the npm registry by scripts/setup)
// runs on this engine: it compiles a template and renders it, escaping as it should.
TEST(ScriptHeap, TheEmbeddedTemplateEngineCompilesAndRenders)
{
    std::ifstream file(KELMORA_HOGAN_JS, std::ios::binary);
    ASSERT_TRUE(file) << KELMORA_HOGAN_JS << " is missing: run scripts/setup";
    std::string engine((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ScriptHeap heap;
    auto loaded = heap.run(engine, "hogan.min.js");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    auto rendered = heap.evaluate("Hogan.compile('Привет, {{name}}! {{#shows}}[{{.}}]{{/shows}}')"
                                  ".render({name: '<b>', shows: ['Лост', 'Дом']})");
    EXPECT_TRUE(rendered.ok) << rendered.error;
    EXPECT_EQ(rendered.value, "Привет, &lt;b&gt;! [Лост][Дом]");
}
