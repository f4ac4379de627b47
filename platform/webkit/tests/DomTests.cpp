#include "platform/webkit/Document.h"
#include "platform/webkit/DocumentFragment.h"
#include "platform/webkit/tests/DeepTrees.h"

#include <gtest/gtest.h>

using namespace WebKit;

namespace {

struct Recorder : DocumentObserver {
    std::vector<std::string> events;
    void nodeInserted(Node& node) override { events.push_back("+" + node.nodeName()); }
    void nodeRemoved(Node& node, Node& parent) override
    {
        events.push_back("-" + node.nodeName() + "@" + parent.nodeName());
    }
    void attributeChanged(Element& element, std::string_view name) override
    {
        events.push_back(element.nodeName() + "." + std::string(name));
    }
};

std::string names(const Node& parent)
{
    std::string result;
    for (const auto& child : parent.children())
        result += (result.empty() ? "" : " ") + child->nodeName();
    return result;
}

} // namespace

TEST(Dom, TreeChangesMoveNodesAndTellTheObserverOnlyForTheConnectedTree)
{
    Document document("http://127.0.0.1/page.html");
    Recorder recorder;
    document.setObserver(&recorder);
    auto html = document.appendChild(document.createElement("HTML"));
    auto body = html->appendChild(document.createElement("body"));

    auto detached = document.createElement("div");
    auto span = detached->appendChild(document.createElement("span"));
    detached->appendChild(document.createTextNode("текст"));
    static_cast<Element&>(*detached).setAttribute("ID", "box");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"+HTML", "+BODY"}));

    body->appendChild(detached);
    EXPECT_EQ(document.elementById("box"), detached.get());
    body->insertBefore(span, detached.get()); // moves out of the div
    EXPECT_EQ(names(*body), "SPAN DIV");
    EXPECT_EQ(names(*detached), "#text");
    EXPECT_EQ(body->textContent(), "текст");
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"+HTML", "+BODY", "+DIV", "-SPAN@DIV", "+SPAN"}));

    auto fragment = std::make_shared<DocumentFragment>(&document);
    fragment->appendChild(document.createElement("p"));
    fragment->appendChild(document.createElement("i"));
    body->insertBefore(fragment, detached.get());
    EXPECT_EQ(names(*body), "SPAN P I DIV");
    EXPECT_TRUE(fragment->children().empty());
}

TEST(Dom, RefusedChangesThrowTheDomErrorAndChangeNothing)
{
    Document document;
    auto outer = document.createElement("div");
    auto inner = outer->appendChild(document.createElement("div"));
    auto text = document.createTextNode("x");
    auto stranger = document.createElement("b");
    struct Case {
        std::function<void()> change;
        const char* name;
    } cases[] = {
        {[&] { inner->appendChild(outer); }, "HierarchyRequestError"},
        {[&] { outer->appendChild(outer); }, "HierarchyRequestError"},
        {[&] { text->appendChild(document.createElement("p")); }, "HierarchyRequestError"},
        {[&] { outer->removeChild(*stranger); }, "NotFoundError"},
        {[&] { outer->insertBefore(document.createElement("p"), stranger.get()); }, "NotFoundError"},
    };
    for (auto& c : cases) {
        try {
            c.change();
            ADD_FAILURE() << "expected " << c.name;
        } catch (const DomError& error) {
            EXPECT_EQ(error.name(), c.name);
        }
    }
    EXPECT_EQ(names(*outer), "DIV");
    EXPECT_EQ(inner->parent(), outer.get());
}

TEST(Dom, TitleStyleAndClassesReadAsThePageWroteThem)
{
    Document document;
    auto html = document.appendChild(document.createElement("html"));
    auto head = html->appendChild(document.createElement("head"));
    html->appendChild(document.createElement("body"));
    document.setTitle("  Первый \n  выпуск ");
    EXPECT_EQ(document.title(), "Первый выпуск");
    EXPECT_EQ(document.head(), head.get());

    Element div(&document, "div");
    div.setAttribute("style", "display: none ; WIDTH:320px;;bogus; height:");
    EXPECT_EQ(div.styleValue("display"), "none");
    EXPECT_EQ(div.styleValue("width"), "320px");
    EXPECT_EQ(div.style().size(), 2u);
    div.setStyleValue("display", "");
    EXPECT_EQ(div.styleValue("display"), "");
    div.setAttribute("class", " ad\tbanner ");
    EXPECT_TRUE(div.hasClass("banner"));
    EXPECT_FALSE(div.hasClass("ban"));
}

TEST(Dom, TreesDeeperThanTheStackAreWalkedAndDestroyed)
{
    // Script can nest elements without bound; walks and teardown must not recurse per level.
    Document document;
    auto chain = Testing::nestedChain(document, document.createTextNode("leaf"), 200'000);
    EXPECT_EQ(chain->textContent(), "leaf");
    std::shared_ptr<Node> held = chain->firstChild()->firstChild()->firstChild()->shared_from_this();
    chain.reset();
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_EQ(held->textContent(), "leaf");
}
