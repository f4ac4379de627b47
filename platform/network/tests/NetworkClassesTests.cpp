// The module's classes are registered by its registerClasses, not by static initialisers that a
// static link may drop: in this statically linked binary, a class only ever looked up by name
// is missing before the call and found, with its superclass, after it.
#include "platform/network/NetworkClasses.h"
#include "platform/runtime/Class.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(NetworkClasses, RegisterClassesMakesEveryClassFoundByNameWithItsSuperclass)
{
    const std::vector<std::pair<std::string, std::string>> classes = {
        {"NSURLRequest", "NSObject"},        {"NSMutableURLRequest", "NSURLRequest"},
        {"NSURLResponse", "NSObject"},       {"NSHTTPURLResponse", "NSURLResponse"},
        {"NSCachedURLResponse", "NSObject"}, {"NSURLCache", "NSObject"},
        {"NSURLProtocol", "NSObject"},       {"NSURLConnection", "NSObject"},
    };
    for (const auto& [name, superclass] : classes)
        EXPECT_EQ(Runtime::classNamed(name), nullptr) << name << " registered before registerClasses";

    Network::registerClasses();
    Network::registerClasses();
    for (const auto& [name, superclass] : classes) {
        auto cls = Runtime::classNamed(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->superclassName(), superclass) << name;
    }
}
