#include "platform/foundation/Exception.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Outlet.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> s_journal;

// A part that must reach its owner from the start: it can only be attached once the owner is
// held, which a constructor cannot see.
class Part : public Foundation::Named<Part, "TestPart"> {
public:
    std::weak_ptr<Foundation::Object> owner;
};

class Whole : public Foundation::Named<Whole, "TestWhole"> {
public:
    explicit Whole(std::string name) : m_name(std::move(name)) { requireCreate(); }
    const std::shared_ptr<Part>& part() const { return m_part; }

protected:
    void didCreate() override
    {
        Named::didCreate();
        s_journal.push_back("whole " + m_name);
        m_part = std::make_shared<Part>();
        m_part->owner = self<Whole>();
    }

private:
    std::string m_name;
    std::shared_ptr<Part> m_part;
};

class Bigger : public Foundation::Named<Bigger, "TestBigger", Whole> {
public:
    using Named::Named;

protected:
    void didCreate() override
    {
        Named::didCreate();
        s_journal.push_back("bigger sees its part: " + std::string(part() ? "yes" : "no"));
    }
};

} // namespace

TEST(Object, CreateRunsDidCreateOnceTheObjectIsHeldBaseClassesFirst)
{
    s_journal.clear();
    auto bigger = Foundation::Object::create<Bigger>("b");
    EXPECT_EQ(s_journal, (std::vector<std::string>{"whole b", "bigger sees its part: yes"}));
    EXPECT_TRUE(bigger->isCreated());
    ASSERT_TRUE(bigger->part());
    EXPECT_EQ(bigger->part()->owner.lock(), bigger) << "the part reaches the object it belongs to";
    EXPECT_NO_THROW(bigger->checkCreated());

    auto plain = Foundation::Object::create<Part>();
    EXPECT_TRUE(plain->isCreated()) << "any object may come from create";
    EXPECT_NO_THROW(std::make_shared<Part>()->checkCreated())
        << "one without parts may come from make_shared";
}

TEST(Object, AnObjectWithPartsMadeWithoutCreateSaysSoLoudly)
{
    s_journal.clear();
    auto whole = std::make_shared<Whole>("w");
    EXPECT_TRUE(s_journal.empty()) << "make_shared runs no didCreate";
    EXPECT_FALSE(whole->isCreated());
    EXPECT_FALSE(whole->part());
    try {
        whole->checkCreated();
        ADD_FAILURE() << "nothing raised";
    } catch (const Foundation::Exception& e) {
        EXPECT_EQ(e.name(), Foundation::InternalInconsistencyException);
        EXPECT_EQ(e.reason(), "TestWhole was made without Object::create, so its built-in parts are missing");
    }
}

namespace {

class Panel : public Foundation::Named<Panel, "TestPanel"> {
public:
    Foundation::Outlet<Part> title{this, "title"};
    Foundation::StrongOutlet<Foundation::Object> header{this, "header"};
};

class WidePanel : public Foundation::Named<WidePanel, "TestWidePanel", Panel> {
public:
    Foundation::Outlet<Whole> footer{this, "footer"};
};

} // namespace

// The first key is held in place and later keys in a map: every key keeps its own value
// whichever of them is replaced or removed, and a removed first key's place is reused.
TEST(Object, AssociatedValuesKeepOneValuePerKeyThroughReplacementsAndRemovals)
{
    Part object;
    int a = 0, b = 0, c = 0;
    auto valueOf = [&](const void* key) {
        Foundation::Value value = object.associatedValue(key);
        return value.isNull() ? std::string("-") : value.string();
    };
    EXPECT_EQ(valueOf(&a), "-");
    object.setAssociatedValue(&a, Foundation::Value("a1"));
    object.setAssociatedValue(&b, Foundation::Value("b1"));
    object.setAssociatedValue(&a, Foundation::Value("a2"));
    object.setAssociatedValue(&b, Foundation::Value("b2"));
    EXPECT_EQ(valueOf(&a) + valueOf(&b) + valueOf(&c), "a2b2-");
    object.setAssociatedValue(&a, Foundation::Value());
    EXPECT_EQ(valueOf(&a) + valueOf(&b), "-b2");
    object.setAssociatedValue(&c, Foundation::Value("c1"));
    object.setAssociatedValue(&b, Foundation::Value("b3"));
    EXPECT_EQ(valueOf(&a) + valueOf(&b) + valueOf(&c), "-b3c1");
    object.setAssociatedValue(&b, Foundation::Value());
    object.setAssociatedValue(&c, Foundation::Value());
    object.setAssociatedValue(&a, Foundation::Value("a3"));
    EXPECT_EQ(valueOf(&a) + valueOf(&b) + valueOf(&c), "a3--");
}

TEST(OutletTest, AnObjectFindsItsOutletMembersByNameThroughItsClassChain)
{
    auto panel = std::make_shared<WidePanel>();
    auto part = std::make_shared<Part>();
    auto footer = Foundation::Object::create<Whole>("footer");

    for (const char* name : {"title", "header", "footer"})
        ASSERT_TRUE(panel->outletNamed(name)) << name;
    EXPECT_FALSE(panel->outletNamed("titl"));
    EXPECT_FALSE(std::make_shared<Panel>()->outletNamed("footer")) << "a base has only its own";

    panel->outletNamed("title")->setObject(part);
    panel->outletNamed("footer")->setObject(footer);
    EXPECT_EQ(panel->title(), part);
    EXPECT_EQ(panel->footer(), footer);

    EXPECT_TRUE(panel->outletNamed("footer")->accepts(nullptr));
    EXPECT_FALSE(panel->outletNamed("footer")->accepts(part.get()));
    panel->outletNamed("footer")->setObject(part);
    EXPECT_FALSE(panel->footer()) << "an object of another class empties the outlet";
}

TEST(OutletTest, AnOutletHoldsWeaklyAndAStrongOutletHolds)
{
    auto panel = std::make_shared<Panel>();
    {
        auto part = std::make_shared<Part>();
        auto header = std::make_shared<Part>();
        panel->title.set(part);
        panel->outletNamed("header")->setObject(header);
        EXPECT_EQ(panel->title(), part);
    }
    EXPECT_FALSE(panel->title()) << "the outlet empties once its object is gone";
    ASSERT_TRUE(panel->header());
    EXPECT_EQ(panel->header()->className(), "TestPart");
}
