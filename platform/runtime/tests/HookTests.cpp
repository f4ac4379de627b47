#include "platform/runtime/Class.h"
#include "platform/runtime/Hook.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace Runtime;

namespace {

class TracedRequest : public Foundation::Object {
public:
    std::string_view className() const override { return "TestRequest"; }
    std::vector<std::string> trace;
};

using StartSignature = void(Foundation::Object&);
using StatusSignature = int(Foundation::Object&, int);

std::shared_ptr<Hook<StartSignature>> defineStart()
{
    return defineHook<StartSignature>("TestRequest", "requestStarted", [](Foundation::Object& object) {
        static_cast<TracedRequest&>(object).trace.push_back("started");
    });
}

} // namespace

TEST(RuntimeHook, AroundAdviceRunsTheOriginalAndResetRestoresIt)
{
    auto hook = defineStart();
    TracedRequest request;

    auto found = hookNamed<StartSignature>("TestRequest", "requestStarted");
    ASSERT_EQ(found, hook);
    EXPECT_FALSE(found->isReplaced());

    // The saved slot is filled by replace's answer before any call can reach the advice.
    Hook<StartSignature>::Function original;
    original = found->replace([&](Foundation::Object& object) {
        request.trace.push_back("before");
        original(object);
        request.trace.push_back("after");
    });
    ASSERT_TRUE(original);
    EXPECT_TRUE(found->isReplaced());
    EXPECT_TRUE(respondsToSelector(request, "requestStarted"));

    hook->call(request);
    EXPECT_EQ(request.trace, (std::vector<std::string>{"before", "started", "after"}));

    hook->reset();
    EXPECT_FALSE(hook->isReplaced());
    request.trace.clear();
    hook->call(request);
    EXPECT_EQ(request.trace, std::vector<std::string>{"started"});
}

TEST(RuntimeHook, ReplaceAnswersThePreviousImplementationForRestoring)
{
    auto hook =
        defineHook<StatusSignature>("TestRequest", "status", [](Foundation::Object&, int x) { return x; });
    TracedRequest request;
    auto first = hook->replace([](Foundation::Object&, int x) { return x * 10; });
    auto second = hook->replace([](Foundation::Object&, int x) { return x + 1; });
    EXPECT_EQ(first(request, 2), 2);
    EXPECT_EQ(second(request, 2), 20);
    EXPECT_EQ(hook->call(request, 2), 3);
    // Putting back what was saved, as an agent's removal does, restores the previous layer.
    hook->replace(second);
    EXPECT_EQ(hook->call(request, 2), 20);
    EXPECT_THROW(hook->replace({}), Foundation::Exception);
}

TEST(RuntimeHook, LookupByNameChecksClassMethodAndSignature)
{
    auto hook = defineStart();
    EXPECT_EQ(defineStart(), hook);
    EXPECT_EQ(hookNamed<StartSignature>("TestRequest", "loadRequest"), nullptr);
    EXPECT_EQ(hookNamed<StartSignature>("OtherRequest", "requestStarted"), nullptr);
    EXPECT_EQ(hookNamed<StatusSignature>("TestRequest", "requestStarted"), nullptr);
    EXPECT_TRUE(hasHook("TestRequest", "requestStarted"));
    EXPECT_THROW(defineHook<StatusSignature>("TestRequest", "requestStarted",
                                             [](Foundation::Object&, int) { return 0; }),
                 Foundation::Exception);
}

TEST(RuntimeHook, CallsRunSafelyWhileAnotherThreadReplaces)
{
    auto hook =
        defineHook<StatusSignature>("TestRequest", "status", [](Foundation::Object&, int x) { return x; });
    TracedRequest request;
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread caller([&] {
        while (!stop) {
            int answer = hook->call(request, 1);
            if (answer != 1 && answer != 2)
                ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Each replacement owns captured state that dies when it is replaced.
        auto payload = std::make_shared<int>(2);
        hook->replace([payload](Foundation::Object&, int) { return *payload; });
        hook->reset();
    }
    stop = true;
    caller.join();
    EXPECT_EQ(bad, 0);
}
