#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"

#include "platform/foundation/Exception.h"
#include "testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace Runtime;

namespace {

class Adapter : public Foundation::Named<Adapter, "TestAdapter"> {};
class BannerAdapter : public Foundation::Named<BannerAdapter, "TestBannerAdapter", Adapter> {};

// Registered before any test runs.
const auto s_staticClass = registerClass({.name = "TestStaticClass", .tags = {"static"}});

std::vector<std::string> names(const std::vector<std::shared_ptr<const Class>>& classes)
{
    std::vector<std::string> result;
    for (const auto& cls : classes)
        result.push_back(cls->name());
    return result;
}

// Set in a child of ClassesAreFoundWhileTheProcessExits.
constexpr const char* LateLookupChild = "KELMORA_RUNTIME_LATE_LOOKUP";

void lookUpLate()
{
    if (!classNamed("TestStaticClass"))
        std::_Exit(3);
}

// Registered before any static is built, so the handler runs after every static is destroyed,
// as work left on a pool thread can run while the process exits.
__attribute__((constructor(101))) void registerLateLookup()
{
    if (std::getenv(LateLookupChild))
        std::atexit(lookUpLate);
}

} // namespace

TEST(RuntimeClass, ClassesAreFoundWhileTheProcessExits)
{
    if (std::getenv(LateLookupChild))
        return;
    Testing::ChildEnd end = Testing::rerunThisTest({std::string(LateLookupChild) + "=1"});
    EXPECT_EQ(end.status, 0) << "signal " << end.signal;
}

TEST(RuntimeClass, AbsentClassesAnswerNothing)
{
    EXPECT_EQ(classNamed("SKStoreProductViewController"), nullptr);
    EXPECT_EQ(instantiate("SKStoreProductViewController"), nullptr);
    EXPECT_FALSE(isSubclassOf("SKStoreProductViewController", "NSObject"));
    EXPECT_FALSE(conformsToProtocol("SKStoreProductViewController", "NSObject"));
    ASSERT_NE(classNamed("TestStaticClass"), nullptr);
    EXPECT_TRUE(classNamed("TestStaticClass")->hasTag("static"));
}

TEST(RuntimeClass, ProtocolsAndSubclassingFollowTheSuperclassChain)
{
    // The subclass registers before its superclass: static registration order is arbitrary.
    registerClass({.name = "HTMLAdapter", .superclassName = "BaseAdapter"});
    registerClass({.name = "BaseAdapter", .protocols = {"AdNetworkAdapter"}, .tags = {"mediation adapter"}});
    registerClass({.name = "Unrelated"});

    auto html = classNamed("HTMLAdapter");
    ASSERT_NE(html, nullptr);
    ASSERT_NE(html->superclass(), nullptr);
    EXPECT_EQ(html->superclass()->name(), "BaseAdapter");
    EXPECT_TRUE(html->conformsToProtocol("AdNetworkAdapter"));
    EXPECT_FALSE(html->adoptsProtocol("AdNetworkAdapter"));
    EXPECT_TRUE(html->conformsToProtocol("NSObject"));
    EXPECT_FALSE(conformsToProtocol("Unrelated", "AdNetworkAdapter"));

    EXPECT_TRUE(isSubclassOf("HTMLAdapter", "HTMLAdapter"));
    EXPECT_TRUE(isSubclassOf("HTMLAdapter", "BaseAdapter"));
    EXPECT_TRUE(isSubclassOf("HTMLAdapter", "NSObject"));
    EXPECT_FALSE(isSubclassOf("BaseAdapter", "HTMLAdapter"));

    // Tags belong to the class that declares them.
    EXPECT_EQ(names(classesWithTag("mediation adapter")), std::vector<std::string>{"BaseAdapter"});

    std::vector<std::string> conforming;
    for (const auto& cls : classList())
        if (cls->conformsToProtocol("AdNetworkAdapter"))
            conforming.push_back(cls->name());
    EXPECT_EQ(conforming, (std::vector<std::string>{"BaseAdapter", "HTMLAdapter"}));
}

TEST(RuntimeClass, InstantiatesOnlyThroughARegisteredFactory)
{
    registerClass<Adapter>({.factory = factoryOf<Adapter>()});
    registerClass<BannerAdapter>({.factory = factoryOf<BannerAdapter>()});
    registerClass({.name = "NoFactory"});

    auto object = instantiate("TestAdapter");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->className(), "TestAdapter");
    EXPECT_NE(instantiate("TestAdapter"), object);
    // The class's one name gives its instances' className and its registry entry, and its C++
    // base gives the superclass.
    auto banner = instantiate("TestBannerAdapter");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->className(), "TestBannerAdapter");
    EXPECT_NE(dynamic_cast<BannerAdapter*>(banner.get()), nullptr);
    EXPECT_EQ(classNamed("TestBannerAdapter")->superclassName(), "TestAdapter");
    EXPECT_EQ(classNamed("TestAdapter")->superclassName(), "NSObject");
    EXPECT_FALSE(classNamed("NoFactory")->canInstantiate());
    EXPECT_EQ(instantiate("NoFactory"), nullptr);
}

TEST(RuntimeClass, RefusesLoopsAndNamelessClasses)
{
    registerClass({.name = "A", .superclassName = "B"});
    registerClass({.name = "B", .superclassName = "C"});
    EXPECT_THROW(registerClass({.name = "C", .superclassName = "A"}), Foundation::Exception);
    EXPECT_THROW(registerClass({.name = "D", .superclassName = "D"}), Foundation::Exception);
    EXPECT_THROW(registerClass({.name = ""}), Foundation::Exception);
    EXPECT_EQ(classNamed("C"), nullptr);
    EXPECT_TRUE(isSubclassOf("A", "B"));
}

TEST(RuntimeClass, RespondsToDeclaredSelectorsAndRootMessages)
{
    registerClass({.name = "BaseAdapter", .selectors = {"getBannerWithSize:"}});
    registerClass({.name = "TestAdapter", .superclassName = "BaseAdapter"});
    registerClass({.name = "OldAdapter"});

    Adapter adapter;
    EXPECT_TRUE(respondsToSelector(adapter, "getBannerWithSize:"));
    EXPECT_TRUE(respondsToSelector(adapter, "valueForKey:"));
    EXPECT_FALSE(respondsToSelector(adapter, "getInterstitial"));
    EXPECT_FALSE(instancesRespondToSelector("OldAdapter", "getBannerWithSize:"));
    // An object of a class nobody registered is still an NSObject.
    EXPECT_TRUE(instancesRespondToSelector("Unregistered", "respondsToSelector:"));
    EXPECT_FALSE(instancesRespondToSelector("Unregistered", "getBannerWithSize:"));
}

TEST(RuntimeConstants, AConstantIsFoundByNameOnlyWhileRegistered)
{
    EXPECT_EQ(constantNamed("TestConstant"), std::nullopt);
    registerConstant("TestConstant", Foundation::Value("one"));
    registerConstant("TestConstant", Foundation::Value("two"));
    ASSERT_TRUE(constantNamed("TestConstant"));
    EXPECT_EQ(constantNamed("TestConstant")->string(), "two");
    unregisterConstant("TestConstant");
    EXPECT_EQ(constantNamed("TestConstant"), std::nullopt);
}
