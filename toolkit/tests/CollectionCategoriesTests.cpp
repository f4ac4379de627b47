// The toolbox's string, dictionary and array operations.
#include "toolkit/categories/NSArrayVelk.h"
#include "toolkit/categories/NSDictionaryVelk.h"
#include "toolkit/categories/NSStringVelk.h"

#include "platform/foundation/Bundle.h"
#include "platform/runtime/Properties.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Foundation::Array;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

TEST(NSStringVelk, EscapesEverythingWithAMeaningInAURL)
{
    EXPECT_EQ(NSStringVelk::URLEncodedString("!*'();:@&=+$,/?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    EXPECT_EQ(NSStringVelk::URLEncodedString("Доктор Хаус \"<>\""),
              "%D0%94%D0%BE%D0%BA%D1%82%D0%BE%D1%80%20%D0%A5%D0%B0%D1%83%D1%81%20%22%3C%3E%22");
    EXPECT_EQ(NSStringVelk::URLEncodedString("a-b_c.d~9"), "a-b_c.d~9");
}

TEST(NSStringVelk, QueryStringsEscapeEachPairAndSkipValuesThatAreNoText)
{
    Dictionary params{{"q", "a&b=c d"}, {"page", 2}, {"ключ", "ok"}, {"x+y", ""}};
    EXPECT_EQ(NSStringVelk::urlStringWithParamsDictinary(params),
              "q=a%26b%3Dc%20d&%D0%BA%D0%BB%D1%8E%D1%87=ok&x%2By=");
    EXPECT_EQ(NSStringVelk::urlStringWithFunction("http://127.0.0.1/find", params),
              "http://127.0.0.1/find?q=a%26b%3Dc%20d&%D0%BA%D0%BB%D1%8E%D1%87=ok&x%2By=");
    // Pairs follow the dictionary's own order, with no separator for a skipped value.
    EXPECT_EQ(NSStringVelk::urlStringWithParamsDictinary({{"n", 1}, {"b", "2"}, {"a", "1"}}), "b=2&a=1");
    EXPECT_EQ(NSStringVelk::urlStringWithFunction("http://127.0.0.1/f", {{"n", 1}}), "http://127.0.0.1/f?");
    EXPECT_EQ(NSStringVelk::urlStringWithFunction("http://127.0.0.1/f", {}), "http://127.0.0.1/f");
}

class StatesTest : public ::testing::Test {
protected:
    void SetUp() override { Foundation::Bundle::setMainBundlePath(KELMORA_BUNDLE_DIR); }
};

TEST_F(StatesTest, AbbreviationsComeFromTheBundlesList)
{
    using V = NSStringVelk;
    EXPECT_EQ(V::stateAbbreviationForState("California"), "CA");
    EXPECT_EQ(V::stateAbbreviationForState("Bavaria"), "Bavaria");
    EXPECT_EQ(V::stateAbbreviationForState(std::nullopt), std::nullopt);
    EXPECT_EQ(V::stateAbbreviationForStateIfNotNil("California"), "CA");
    EXPECT_EQ(V::stateAbbreviationForStateIfNotNil("Bavaria"), std::nullopt);
    EXPECT_EQ(V::stateAbbreviationForStateIfNotNilReverse("dc"),
              (std::vector<std::string>{"District of Columbia", "Washington, D.C."}));
    EXPECT_EQ(V::stateAbbreviationForStateIfNotNilReverse("ZZ"), std::nullopt);
    EXPECT_EQ(V::stateAbbreviationForStateIfNotNilReverse(std::nullopt), std::nullopt);

    EXPECT_EQ(V::countryCodeWithAddressDictionary(
                  {{"City", "Austin"}, {"State", "Texas"}, {"Country", "United States"}}),
              "Austin TX USA");
    EXPECT_EQ(V::countryCodeWithAddressDictionary({{"State", "Bavaria"}, {"Country", "Germany"}}),
              " Bavaria Germany");
    EXPECT_EQ(V::countryCodeWithAddressDictionary({}), "  ");
}

TEST(NSDictionaryVelk, StringForKeyAnswersOnlyText)
{
    Dictionary item{{"title", "Кураж"}, {"id", 7}};
    EXPECT_EQ(NSDictionaryVelk::stringForKey(item, "title"), "Кураж");
    EXPECT_EQ(NSDictionaryVelk::stringForKey(item, "id"), std::nullopt);
    EXPECT_EQ(NSDictionaryVelk::stringForKey(item, "none"), std::nullopt);
}

struct Numbered : Foundation::Named<Numbered, "VelkNumbered"> {
    int number = 0;
};

TEST(NSArrayVelk, SortsByTheIntegerUnderTheKey)
{
    Runtime::registerProperty(Numbered::staticClassName(), "number",
                              Runtime::getterOf<Numbered>([](const Numbered& n) { return n.number; }));
    auto five = std::make_shared<Numbered>();
    five->number = 5;
    const Array items{Dictionary{{"n", 3}, {"name", "three"}},
                      Dictionary{{"n", "10"}, {"name", "ten"}},
                      Dictionary{{"name", "none"}},
                      Value(five),
                      Dictionary{{"n", 1}, {"name", "one"}},
                      Dictionary{{"n", 3.7}, {"name", "three too"}}};
    auto order = [](const Array& sorted) {
        std::vector<std::string> names;
        for (const Value& item : sorted)
            names.push_back(item.isObject() ? "five" : item.dictionary()["name"].string());
        return names;
    };
    EXPECT_EQ(order(NSArrayVelk::sortedArrayBy(items, "n", true)),
              (std::vector<std::string>{"none", "five", "one", "three", "three too", "ten"}));
    EXPECT_EQ(order(NSArrayVelk::sortedArrayBy(items, "number", false)).front(), "five");
    EXPECT_EQ(order(NSArrayVelk::sortedArrayBy(items, "n", false)),
              (std::vector<std::string>{"ten", "three", "three too", "one", "none", "five"}));
    EXPECT_EQ(order(items).front(), "three") << "the array given is left as it is";
}

} // namespace
