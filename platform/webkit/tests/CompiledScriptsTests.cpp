#include "platform/webkit/ScriptHeap.h"
#include "platform/webkit/detail/CompiledScripts.h"

#include <gtest/gtest.h>

#include <string>

using WebKit::ScriptHeap;
using WebKit::ScriptOutcome;
using WebKit::Detail::CompiledScripts;

namespace CompiledScriptsTesting {

enum class Mode { Run, Evaluate };

ScriptOutcome enter(ScriptHeap& heap, Mode mode, const std::string& source, const char* fileName)
{
    return mode == Mode::Run ? heap.run(source, fileName) : heap.evaluate(source, fileName);
}

} // namespace CompiledScriptsTesting

using namespace CompiledScriptsTesting;

// A text read back from its kept bytecode behaves as the text compiled afresh: run as a program
// or evaluated (the two differ, and must not be mixed up), with its inner functions, closures,
// strictness, and its file name and lines in errors.
TEST(CompiledScripts, AKeptTextBehavesAsTheTextCompiledAfresh)
{
    CompiledScripts::shared().clear();
    struct Case {
        Mode mode;
        std::string source;
        const char* value;
    } cases[] = {
        // Variables an evaluation declares can be deleted; a program's cannot.
        {Mode::Evaluate, "var kept = 1; delete kept", "true"},
        {Mode::Run, "var kept = 1; delete kept", "false"},
        {Mode::Evaluate,
         "function counter(){var n=0;return function(){return ++n;};}var next=counter();next();next()", "2"},
        {Mode::Evaluate, "'при' + 'вет' + [1.5, 'x'].join('|')", "привет1.5|x"},
        {Mode::Evaluate, "(function(){try{\nnull.f;}catch(e){return e.fileName + ':' + e.lineNumber;}})()",
         "page.js:2"},
        {Mode::Evaluate, "'use strict'; (function(){ return this === undefined; })()", "true"},
    };
    for (const auto& c : cases) {
        for (int pass = 0; pass < 3; ++pass) {
            ScriptHeap heap;
            auto outcome = enter(heap, c.mode, c.source, "page.js");
            EXPECT_TRUE(outcome.ok) << c.source << " (pass " << pass << "): " << outcome.error;
            EXPECT_EQ(outcome.value, c.value) << c.source << " (pass " << pass << ")";
        }
    }
    EXPECT_GT(CompiledScripts::shared().bytesKept(), 0u);
}

TEST(CompiledScripts, TextsThatDoNotCompileFailTheSameEveryTime)
{
    for (int pass = 0; pass < 2; ++pass) {
        ScriptHeap heap;
        auto outcome = heap.evaluate("var = ;", "broken.js");
        EXPECT_FALSE(outcome.ok);
        EXPECT_NE(outcome.error.find("SyntaxError"), std::string::npos) << outcome.error;
    }
}

// A page that evaluates ever new texts cannot grow the store past its budget; a text too large
// for its share is run but never kept.
TEST(CompiledScripts, TheStoreStaysWithinItsBudget)
{
    CompiledScripts& store = CompiledScripts::shared();
    store.clear();
    ScriptHeap heap;
    const std::string filler = "/*" + std::string(60000, 'x') + "*/";
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(heap.evaluate(filler + std::to_string(i)).value, std::to_string(i));
    EXPECT_LE(store.bytesKept(), CompiledScripts::BudgetBytes);
    EXPECT_GT(store.bytesKept(), CompiledScripts::BudgetBytes / 2);
    // The most recent texts are the ones kept.
    EXPECT_NE(store.find(filler + "299", "eval", DUK_COMPILE_EVAL), nullptr);
    EXPECT_EQ(store.find(filler + "0", "eval", DUK_COMPILE_EVAL), nullptr);

    store.clear();
    const std::string large = "/*" + std::string(CompiledScripts::BudgetBytes / 8, 'x') + "*/ 7";
    EXPECT_EQ(heap.evaluate(large).value, "7");
    EXPECT_EQ(store.bytesKept(), 0u);
}

// Reading kept bytecode back allocates in the heap: a heap at its cap fails that entry like
// any other, and the process goes on.
TEST(CompiledScripts, AKeptTextInAHeapAtItsCapFailsThatEntryOnly)
{
    const std::string text =
        "var big = []; for (var i = 0; i < 50; i++) big.push(function(){ return i; }); 1";
    ScriptHeap{}.evaluate(text);
    ScriptHeap heap({.memoryBytes = 4u << 20, .seconds = 30});
    auto filled = heap.run("var hold = []; for (;;) { try { hold.push('x'.repeat(1000) + hold.length); } "
                           "catch (e) {} }");
    EXPECT_TRUE(filled.outOfMemory);
    EXPECT_FALSE(heap.evaluate(text).ok);
    EXPECT_EQ(ScriptHeap{}.evaluate(text).value, "1");
}

// A function the Function constructor makes from a text it made before (in any heap) is read
// back from kept bytecode, and behaves as the one compiled afresh: its name, length and
// prototype, its strictness, its scope (the global scope of the heap it is made in, never the
// heap that compiled it first), a trailing line comment in its body, and lines in its errors.
TEST(CompiledScripts, FunctionsTheConstructorMakesFromKeptTextsBehaveAsCompiledAfresh)
{
    CompiledScripts& store = CompiledScripts::shared();
    store.clear();
    struct Case {
        const char* source;
        const char* value;
    } cases[] = {
        {"var f = new Function('a', 'b', 'return a * b + offset;'); var offset = 1; f(3, 4)", "13"},
        {"var f = Function('a,b', 'c', 'return [a, b, c].join(\"-\")'); f.name + '|' + f.length + '|' + f(1, 2, 3)",
         "anonymous|3|1-2-3"},
        {"var F = new Function('x', 'this.x = x;'); var o = new F(5); "
         "(F.prototype.constructor === F) + '|' + (o instanceof F) + '|' + o.x",
         "true|true|5"},
        {"new Function('\"use strict\"; return this === undefined;')()", "true"},
        {"new Function('return 1; // trailing comment')()", "1"},
        {"try { new Function('\\n\\nnull.f;')(); } catch (e) { String(e.lineNumber) }", "3"},
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& c : cases) {
            ScriptHeap heap;
            auto outcome = heap.evaluate(c.source);
            EXPECT_TRUE(outcome.ok) << c.source << " (pass " << pass << "): " << outcome.error;
            EXPECT_EQ(outcome.value, c.value) << c.source << " (pass " << pass << ")";
        }
        if (pass == 0) {
            EXPECT_NE(store.find("function(a,b){return a * b + offset;\n}", "Function", DUK_COMPILE_FUNCEXPR),
                      nullptr);
        }
        // The global a function reads is the one of the heap it was made in.
        ScriptHeap heap;
        heap.evaluate("var secret = " + std::to_string(pass) + ";");
        EXPECT_EQ(heap.evaluate("new Function('return typeof secret + secret;')()").value,
                  "number" + std::to_string(pass));
    }
    ScriptHeap clean;
    EXPECT_EQ(clean.evaluate("new Function('return typeof secret;')()").value, "undefined");
}

// A body that does not compile throws its SyntaxError every time and is never kept.
TEST(CompiledScripts, TheConstructorsBodiesThatDoNotCompileFailEveryTime)
{
    CompiledScripts& store = CompiledScripts::shared();
    store.clear();
    for (int pass = 0; pass < 2; ++pass) {
        ScriptHeap heap;
        auto outcome = heap.evaluate("try { new Function('return )'); 'made' } catch (e) { e.name }");
        EXPECT_EQ(outcome.value, "SyntaxError") << outcome.error;
    }
    EXPECT_EQ(store.find("function(){return )\n}", "Function", DUK_COMPILE_FUNCEXPR), nullptr);
}
