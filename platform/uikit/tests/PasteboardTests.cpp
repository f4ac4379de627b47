#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/Pasteboard.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace UIKit;
using Foundation::Data;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

std::string fileOf(const std::string& name)
{
    return Pasteboard::storageDirectory() + "/" + name + ".plist";
}

} // namespace

TEST(Pasteboard, NamedPasteboardsAreMadeOnRequestAndRemoved)
{
    EXPECT_EQ(Pasteboard::pasteboardWithName("org.domainudid-3", false), nullptr);
    auto board = Pasteboard::pasteboardWithName("org.domainudid-3", true);
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->isPersistent());
    EXPECT_EQ(board->numberOfItems(), 0);
    EXPECT_EQ(Pasteboard::pasteboardWithName("org.domainudid-3", false), board);
    Pasteboard::removePasteboardWithName("org.domainudid-3");
    EXPECT_EQ(Pasteboard::pasteboardWithName("org.domainudid-3", false), nullptr);
}

TEST(Pasteboard, APersistentPasteboardLivesInTheSharedFolder)
{
    auto board = Pasteboard::pasteboardWithName("cadrellePB", true);
    board->setItems({Dictionary{}});
    EXPECT_FALSE(std::filesystem::exists(fileOf("cadrellePB")));
    board->setPersistent(true);
    board->setItems({Dictionary{{"cadrelleCid", "42"}}});

    // Beside the app home, not inside it: every application of the device reads it.
    auto folder = std::filesystem::path(Pasteboard::storageDirectory());
    EXPECT_EQ(folder.parent_path(),
              std::filesystem::path(Foundation::Sandbox::homeDirectory()).parent_path());
    auto stored = Foundation::PropertyList::fromFile(fileOf("cadrellePB"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["items"].at(0)["cadrelleCid"], Value("42"));

    // Another application writes it: the next read shows that.
    Dictionary other{{"items", Foundation::Array{Dictionary{{"cadrelleCid", "7"}, {"cadrelleCuid", "u"}}}}};
    ASSERT_TRUE(Foundation::PropertyList::toData(other)->writeToFile(fileOf("cadrellePB"), true));
    EXPECT_EQ(board->dataForPasteboardType("cadrelleCuid"), Data::fromString("u"));

    board->setPersistent(false);
    EXPECT_FALSE(std::filesystem::exists(fileOf("cadrellePB")));
    EXPECT_EQ(board->dataForPasteboardType("cadrelleCid"), Data::fromString("7"));
}

TEST(Pasteboard, TextsUnderOtherTypesReadBackAsData)
{
    auto board = Pasteboard::pasteboardWithName("com.example.app.1234", true);
    board->setItems({Dictionary{{"cpdRequestTime", "1700000000"}, {"public.utf8-plain-text", "hello"}}});
    auto first = board->items().at(0);
    EXPECT_EQ(first["cpdRequestTime"], Value(Data::fromString("1700000000")));
    EXPECT_EQ(first["public.utf8-plain-text"], Value("hello"));
    EXPECT_EQ(board->string(), "hello");

    board->setData(Data::fromString("abc"), "com.zorvel.UID");
    EXPECT_EQ(board->numberOfItems(), 1);
    EXPECT_EQ(board->dataForPasteboardType("com.zorvel.UID"), Data::fromString("abc"));
    EXPECT_EQ(board->dataForPasteboardType("public.utf8-plain-text"), std::nullopt);
}

TEST(Pasteboard, TheGeneralPasteboardKeepsTextAndURLs)
{
    auto general = Pasteboard::generalPasteboard();
    EXPECT_TRUE(general->isPersistent());
    general->setString("Сезон 1");
    EXPECT_EQ(Pasteboard::generalPasteboard()->string(), "Сезон 1");
    general->setURL(*Foundation::URL::fromString("http://127.0.0.1/show?id=1"));
    EXPECT_EQ(general->URL()->absoluteString(), "http://127.0.0.1/show?id=1");
    EXPECT_EQ(general->string(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(fileOf(PasteboardNameGeneral)));
}
