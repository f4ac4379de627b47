#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace Runtime;

namespace {

class Request : public Foundation::Object {
public:
    std::string_view className() const override { return m_className; }
    explicit Request(std::string className = "TestRequest") : m_className(std::move(className)) {}

    int status = 200;
    std::string title;
    std::shared_ptr<Foundation::Object> label;
    std::vector<std::string> received;

private:
    std::string m_className;
};

class Other : public Foundation::Object {
public:
    std::string_view className() const override { return "TestSecureRequest"; }
};

void registerRequestClasses()
{
    registerClass({.name = "TestRequest"});
    registerClass({.name = "TestSecureRequest", .superclassName = "TestRequest"});
    registerProperty("TestRequest", "responseStatusCode",
                     getterOf<Request>([](const Request& r) { return r.status; }));
    registerProperty(
        "TestRequest", "title", getterOf<Request>([](const Request& r) { return r.title; }),
        setterOf<Request>([](Request& r, const Foundation::Value& v) { r.title = v.stringValue(); }));
    registerProperty("TestSecureRequest", "scheme",
                     [](const Foundation::Object&) { return Foundation::Value("https"); });
}

} // namespace

TEST(RuntimeProperties, ValueForKeyWalksTheSuperclassChain)
{
    registerRequestClasses();
    Request secure("TestSecureRequest");
    secure.status = 404;

    EXPECT_EQ(valueForKey(secure, "responseStatusCode").intValue(), 404);
    EXPECT_EQ(valueForKey(secure, "scheme").string(), "https");
    EXPECT_TRUE(valueForKey(Request(), "scheme").isNull()) << "a superclass does not see its subclass's keys";
    EXPECT_TRUE(valueForKey(secure, "nothing").isNull());
    EXPECT_TRUE(hasProperty("TestSecureRequest", "title"));
    EXPECT_TRUE(respondsToSelector(secure, "responseStatusCode"));

    EXPECT_TRUE(setValueForKey(secure, "title", "Серия 1"));
    EXPECT_EQ(secure.title, "Серия 1");
    EXPECT_FALSE(setValueForKey(secure, "responseStatusCode", 500)) << "read-only";
    EXPECT_FALSE(setValueForKey(secure, "nothing", 1));
    EXPECT_EQ(secure.status, 404);

    // An object registered under a name its C++ type does not have reads as null.
    EXPECT_TRUE(valueForKey(Other(), "responseStatusCode").isNull());

    // A subclass overrides a key of its superclass.
    registerProperty("TestSecureRequest", "responseStatusCode",
                     [](const Foundation::Object&) { return Foundation::Value(1); });
    EXPECT_EQ(valueForKey(secure, "responseStatusCode").intValue(), 1);
    EXPECT_EQ(valueForKey(Request(), "responseStatusCode").intValue(), 200);
}

TEST(RuntimeProperties, AReaderAnswersWhatValueForKeyAnswers)
{
    registerRequestClasses();
    PropertyReader reader({"responseStatusCode", "scheme", "nothing"});
    Request plain;
    Request secure("TestSecureRequest");
    secure.status = 404;

    // Objects of two classes in turn: each read follows the object's own class.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(reader.read(plain, 0).intValue(), 200);
        EXPECT_TRUE(reader.read(plain, 1).isNull()) << "a superclass does not see its subclass's keys";
        EXPECT_EQ(reader.read(secure, 0).intValue(), 404);
        EXPECT_EQ(reader.read(secure, 1).string(), "https");
        EXPECT_TRUE(reader.read(secure, 2).isNull());
    }
    EXPECT_TRUE(reader.read(Other(), 0).isNull()) << "an object of another C++ type reads as null";

    // A key registered after the reader found its getters reaches its next read.
    registerProperty("TestSecureRequest", "responseStatusCode",
                     [](const Foundation::Object&) { return Foundation::Value(7); });
    EXPECT_EQ(reader.read(secure, 0).intValue(), 7);
    registerProperty("TestRequest", "scheme", [](const Foundation::Object&) { return Foundation::Value("http"); });
    EXPECT_EQ(reader.read(plain, 1).string(), "http");
}

TEST(RuntimeProperties, AGetterMayReadThroughTheReaderItWasCalledBy)
{
    registerRequestClasses();
    PropertyReader reader({"responseStatusCode", "nested"});
    Request plain;
    Request secure("TestSecureRequest");
    secure.status = 404;
    registerProperty("TestRequest", "nested", [&](const Foundation::Object&) {
        return Foundation::Value(reader.read(secure, 0).intValue() + 1);
    });
    EXPECT_EQ(reader.read(plain, 1).intValue(), 405);
    EXPECT_EQ(reader.read(plain, 0).intValue(), 200);
}

TEST(RuntimeProperties, OutletsActionsAndMethodsByName)
{
    registerRequestClasses();
    registerOutlet("TestRequest", "label",
                   outletOf<Request, Foundation::Object>(
                       [](Request& r, std::shared_ptr<Foundation::Object> v) { r.label = v; }));
    registerAction("TestRequest",
                   "buttonPressed:", actionOf<Request>([](Request& r, std::shared_ptr<Foundation::Object> s) {
                       r.received.push_back(s ? std::string(s->className()) : "nil");
                   }));
    registerMethod("TestRequest", "addRequestHeader:value:",
                   methodOf<Request>([](Request& r, const Foundation::Array& args) {
                       r.received.push_back(args.at(0).string() + "=" + args.at(1).string());
                   }));
    registerMethod("TestRequest", "responseData", methodOf<Request>([](Request&, const Foundation::Array&) {
                       return Foundation::Data::fromString("body");
                   }));

    Request secure("TestSecureRequest");
    auto label = std::make_shared<Foundation::Object>();
    EXPECT_TRUE(setOutlet(secure, "label", label));
    EXPECT_EQ(secure.label, label);
    EXPECT_FALSE(setOutlet(secure, "missing", label));
    EXPECT_TRUE(hasOutlet("TestSecureRequest", "label"));

    // An outlet member is set through the same call, before any registered outlet of its name.
    struct Screen : Request {
        Screen() : Request("TestSecureRequest") {}
        Foundation::Outlet<Foundation::Object> member{this, "label"};
    } screen;
    EXPECT_TRUE(setOutlet(screen, "label", label));
    EXPECT_EQ(screen.member(), label);
    EXPECT_FALSE(screen.label) << "the registered outlet's setter is not called";
    EXPECT_TRUE(hasOutlet(screen, "label"));
    EXPECT_FALSE(hasOutlet(screen, "missing"));

    EXPECT_TRUE(respondsToAction("TestSecureRequest", "buttonPressed:"));
    EXPECT_FALSE(respondsToAction("TestSecureRequest", "otherPressed:"));
    EXPECT_TRUE(sendAction(secure, "buttonPressed:", label));
    EXPECT_TRUE(sendAction(secure, "buttonPressed:", nullptr));
    EXPECT_FALSE(sendAction(secure, "otherPressed:", nullptr));

    auto answer = perform(secure, "addRequestHeader:value:", {"X-Drovane-ID", "42"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->isNull());
    EXPECT_EQ(perform(secure, "responseData")->data().toString(), "body");
    EXPECT_FALSE(perform(secure, "missing:").has_value());
    EXPECT_TRUE(respondsToSelector(secure, "addRequestHeader:value:"));
    EXPECT_TRUE(respondsToSelector(secure, "buttonPressed:"));

    EXPECT_EQ(secure.received, (std::vector<std::string>{"NSObject", "nil", "X-Drovane-ID=42"}));
}

TEST(RuntimeProperties, MethodsCarryTypesAndCanBeAddedReplacedAndExchanged)
{
    registerRequestClasses();
    auto answering = [](std::string text) {
        return [text](Foundation::Object&, const Foundation::Array&) { return Foundation::Value(text); };
    };
    registerMethod("TestRequest", "title", answering("own title"));
    registerMethod("TestRequest", "frame", answering("frame"), {"{CGRect=dddd}", "@", ":"});
    registerMethod("TestRequest", "setCount:", answering("count"), {"v", "@", ":", "i"});

    using Types = std::vector<std::string>;
    EXPECT_EQ(methodTypeEncoding("TestRequest", "title"), (Types{"@", "@", ":"}));
    EXPECT_EQ(methodTypeEncoding("TestSecureRequest", "frame"), (Types{"{CGRect=dddd}", "@", ":"}))
        << "found through the superclass";
    EXPECT_EQ(methodTypeEncoding("TestRequest", "setCount:"), (Types{"v", "@", ":", "i"}));
    EXPECT_FALSE(methodTypeEncoding("TestRequest", "missing"));
    EXPECT_FALSE(methodImplementation("TestRequest", "missing"));

    Request plain;
    Request secure("TestSecureRequest");
    // Adding: refused where the class has its own method, allowed over an inherited one.
    EXPECT_FALSE(addMethod("TestRequest", "title", answering("added"), {"@", "@", ":"}));
    EXPECT_EQ(perform(plain, "title")->string(), "own title");
    EXPECT_TRUE(addMethod("TestSecureRequest", "title", answering("secure title"), {"@", "@", ":"}));
    EXPECT_EQ(perform(secure, "title")->string(), "secure title");
    EXPECT_EQ(perform(plain, "title")->string(), "own title");
    EXPECT_TRUE(addMethod("TestRequest", "swizzle_title", answering("swizzled"), {}));
    EXPECT_EQ(methodTypeEncoding("TestRequest", "swizzle_title"), (Types{"@", "@", ":"}));

    // Exchanging swaps implementations; each selector keeps its types.
    EXPECT_TRUE(exchangeMethodImplementations("TestRequest", "title", "frame"));
    EXPECT_EQ(perform(plain, "title")->string(), "frame");
    EXPECT_EQ(perform(plain, "frame")->string(), "own title");
    EXPECT_EQ(methodTypeEncoding("TestRequest", "frame"), (Types{"{CGRect=dddd}", "@", ":"}));
    EXPECT_FALSE(exchangeMethodImplementations("TestRequest", "title", "missing"));
    EXPECT_EQ(perform(plain, "title")->string(), "frame");

    // Replacing answers the previous implementation and keeps the types; a missing method is added.
    Method previous = replaceMethod("TestRequest", "setCount:", answering("replaced"), {"@", "@", ":", "@"});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous(plain, {}).string(), "count");
    EXPECT_EQ(perform(plain, "setCount:")->string(), "replaced");
    EXPECT_EQ(methodTypeEncoding("TestRequest", "setCount:"), (Types{"v", "@", ":", "i"}));
    EXPECT_FALSE(replaceMethod("TestRequest", "loadRequest", answering("new"), {"v", "@", ":"}));
    EXPECT_EQ(perform(plain, "loadRequest")->string(), "new");
    EXPECT_TRUE(respondsToSelector(plain, "loadRequest"));
}

TEST(RuntimeProperties, LookupsAnsweredBeforeARegistrationSeeIt)
{
    // Lookups are cached per thread; every change to the tables must reach the next lookup,
    // on this thread and on others, whatever was asked before.
    registerClass({.name = "TestLateChild", .superclassName = "TestLateParent"});
    Request child("TestLateChild");
    auto answering = [](std::string text) {
        return [text](Foundation::Object&, const Foundation::Array&) { return Foundation::Value(text); };
    };
    EXPECT_TRUE(valueForKey(child, "origin").isNull());
    EXPECT_FALSE(respondsToSelector(child, "origin"));
    EXPECT_FALSE(perform(child, "describe"));

    // The superclass registers after the questions, with a property and a method.
    registerClass({.name = "TestLateParent"});
    registerProperty("TestLateParent", "origin",
                     [](const Foundation::Object&) { return Foundation::Value("parent"); });
    registerMethod("TestLateParent", "describe", answering("parent"));
    EXPECT_EQ(valueForKey(child, "origin").string(), "parent");
    EXPECT_TRUE(respondsToSelector(child, "origin"));
    EXPECT_EQ(perform(child, "describe")->string(), "parent");

    // The child's own entries then take over.
    registerProperty("TestLateChild", "origin",
                     [](const Foundation::Object&) { return Foundation::Value("child"); });
    replaceMethod("TestLateChild", "describe", answering("child"), {});
    EXPECT_EQ(valueForKey(child, "origin").string(), "child");
    EXPECT_EQ(perform(child, "describe")->string(), "child");

    // A thread that asked before the change sees it when it asks again.
    std::promise<std::string> before;
    std::promise<void> changed;
    std::string after;
    std::thread asker([&] {
        before.set_value(perform(child, "describe")->string());
        changed.get_future().wait();
        after = perform(child, "describe")->string();
    });
    EXPECT_EQ(before.get_future().get(), "child");
    replaceMethod("TestLateChild", "describe", answering("child again"), {});
    changed.set_value();
    asker.join();
    EXPECT_EQ(after, "child again");
}

TEST(RuntimeProperties, LookupsOfLookalikeNamesEachFindTheirOwnEntry)
{
    // Names of one length that share their first, middle and last letters, in classes whose
    // names are as long: asked again and again in turn, each keeps its own answer.
    const std::vector<std::string> classes = {"TestLookA", "TestLookB"};
    const std::vector<std::string> keys = {"k1mz", "k2mz", "kxmz"};
    for (const auto& cls : classes) {
        registerClass({.name = cls});
        for (const auto& key : keys)
            registerProperty(cls, key, [answer = cls + "." + key](const Foundation::Object&) {
                return Foundation::Value(answer);
            });
    }
    for (int round = 0; round < 3; ++round)
        for (const auto& cls : classes)
            for (const auto& key : keys)
                EXPECT_EQ(valueForKey(Request(cls), key).string(), cls + "." + key) << "round " << round;
}
