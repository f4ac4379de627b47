#include "sdk/cadrelle/CdHandshakeReply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using Foundation::Data;
using Foundation::Dictionary;
using Foundation::Value;

namespace {

TEST(CdHandshakeReplyTests, readsTheRepliesItIsSentAndRefusesTheRestWhole)
{
    const Dictionary adapters{{"iAd", Value("true")}};
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        std::optional<std::string> cid;
        std::optional<std::string> cuid;
        const char* iAd;
    };
    const Case cases[] = {
        {"OK with ids and an adapter",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<handShake status=\"OK\">\n <cid>c-1</cid>\n"
         " <cuid>u-2</cuid>\n <iAd>false</iAd>\n</handShake>\n",
         true, "c-1", "u-2", "false"},
        {"OK without ids", "<handShake status=\"OK\"><iAd>true</iAd></handShake>", true, {}, {}, "true"},
        {"ids are taken as the text says, escapes read",
         "<handShake status='OK'><cid>a&amp;aid=2 x</cid></handShake>",
         true,
         "a&aid=2 x",
         {},
         "true"},
        {"elements of no adapter are passed over",
         "<handShake status='OK'><Other>false</Other></handShake>",
         true,
         {},
         {},
         "true"},
        {"another status",
         "<handShake status=\"FAIL\"><cid>c-1</cid><iAd>false</iAd></handShake>",
         false,
         {},
         {},
         "true"},
        {"status in another case",
         "<handShake status=\"ok\"><cid>c-1</cid></handShake>",
         false,
         {},
         {},
         "true"},
        {"no status", "<handShake><cid>c-1</cid></handShake>", false, {}, {}, "true"},
        {"broken after the ids",
         "<handShake status=\"OK\"><cid>c-1</cid><cuid>u-2</cuid><iAd>false</iAd><",
         false,
         {},
         {},
         "true"},
        {"no handShake element", "<reply status=\"OK\"><cid>c-1</cid></reply>", false, {}, {}, "true"},
        {"an empty answer", "", false, {}, {}, "true"},
        {"an HTML error page", "<html><body>502 Bad Gateway</body></html>", false, {}, {}, "true"},
        {"entities declared to build the ids",
         "<!DOCTYPE handShake [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
         "<handShake status=\"OK\"><cid>&e;</cid></handShake>",
         false,
         {},
         {},
         "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CdHandshakeReply reply = CdHandshakeReply::read(Data::fromString(c.reply), adapters);
        EXPECT_EQ(reply.ok, c.ok);
        EXPECT_EQ(reply.cid, c.cid);
        EXPECT_EQ(reply.cuid, c.cuid);
        EXPECT_EQ(reply.adapters, (Dictionary{{"iAd", Value(c.iAd)}}));
    }
}

} // namespace
