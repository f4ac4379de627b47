// The ad SDK's event and action texts on any bytes: the parameter reader (a value that needs no
// decoding and holds no template reads back as it stands; an unclosed "%{" is kept), template
// filling (a text without "%{" is unchanged), and one firing of the first line as an event on
// a frame whose rule for it runs the other lines, which ends after at most one call per action.
// Actions that send requests are left out of the rule, and what would fetch ads or upload logs
// does nothing (NoFetches): a harness talks to no server.
#include "fuzz/FuzzSupport.h"

#include "platform/foundation/String.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelEventController.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

// What would fetch ads or upload logs does nothing here: "delete" and a new ad shown, delayed or
// prepared would otherwise have the cache fetch (and that work could still be running on the
// pool's threads when the harness exits), and an upload sends the logs.
class NoFetches : public ZorvelAdOperations {
public:
    void removeAdUnitsForGroupID(const std::string&, const std::string&) override {}
    int32_t cacheCount(const std::string&) override { return 1; }
    void adUnitForSpace(const std::string&, const ViewPtr&, int64_t, bool) override {}
    void delayNewAdForSpace(const std::string&, const std::optional<std::string>&, const ViewPtr&,
                            int64_t) override
    {
    }
    void showNewAdForSpace(const std::string&, const ViewPtr&, int64_t) override {}
    void prepareAdForSpace(const std::string&, const ViewPtr&, int64_t) override {}
    void sendAdLogsAsync() override {}
};

void checkReader(const std::string& query, const std::shared_ptr<ZorvelAd>& ad,
                 const std::shared_ptr<ZorvelAdEvent>& event)
{
    std::set<std::string> seen;
    for (size_t start = 0; start <= query.size();) {
        size_t end = std::min(query.find('&', start), query.size());
        std::string piece = query.substr(start, end - start);
        start = end + 1;
        size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = piece.substr(0, equals);
        std::string out;
        bool found = ZorvelAdAction::getUrlFromParamString(query, key, &out, ad, event);
        std::string value = piece.substr(equals + 1);
        // The first piece with this key is the one read.
        if (!seen.insert(key).second)
            continue;
        bool plain = value.find_first_of("%+") == std::string::npos && Foundation::isValidUTF8(value);
        if (plain && (!found || out != value))
            Fuzz::fail("a plain value did not read back as it stands", query + "\n" + key);
    }
}

void checkTemplate(const std::string& text, const std::shared_ptr<ZorvelAd>& ad,
                   const std::shared_ptr<ZorvelAdEvent>& event)
{
    std::string filled = ZorvelAdAction::processTemplate(text, ad, event);
    if (text.find("%{") == std::string::npos && filled != text)
        Fuzz::fail("a text without templates changed", text);
    size_t open = text.find("%{");
    if (open != std::string::npos && text.find('}', open) == std::string::npos &&
        (filled.size() < text.size() - open ||
         filled.compare(filled.size() - (text.size() - open), std::string::npos, text, open) != 0))
        Fuzz::fail("an unclosed template was not kept", text);
}

void checkFiring(const std::vector<std::string>& lines)
{
    auto ad = std::make_shared<ZorvelAd>();
    ad->setAdSpace("S");
    auto unit = std::make_shared<ZorvelAdUnit>();
    auto frame = std::make_shared<ZorvelAdFrame>();
    frame->setAdLogGUID("g");
    std::optional<std::string> head;
    std::optional<std::string> query;
    ZorvelUtil::createParamKeysDictFromUrlParams(lines[0], &head, &query);
    std::vector<std::string> actions;
    for (size_t each = 1; each < lines.size(); ++each) {
        std::string name = lines[each].substr(0, lines[each].find('?'));
        if (name != "processRedirect" && name != "sendUrlAsync")
            actions.push_back(lines[each]);
    }
    auto callback = std::make_shared<ZorvelAdCallback>();
    callback->setActions(actions);
    frame->setAdCallbacks({{head.value_or(lines[0]), callback}});
    unit->addAdFrame(frame);
    ad->addAdUnit(unit);
    auto controller = std::make_shared<ZorvelEventController>();
    Foundation::Dictionary params;
    int32_t result = 0;
    size_t calls = 0;
    while (controller->processEvent(lines[0], ad, frame, result, params))
        if (++calls > actions.size() + 1)
            Fuzz::fail("a firing ran more actions than its rule has", lines[0]);
    if (callback->actions()->size() != actions.size())
        Fuzz::fail("a firing changed the served rule", lines[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = [] {
        ZorvelAdOperations::slot().install(std::make_shared<NoFetches>());
        return true;
    }();
    (void)installed;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto ad = std::make_shared<ZorvelAd>();
    auto event = std::make_shared<ZorvelAdEvent>(7, std::nullopt, std::nullopt, 42);
    checkReader(bytes, ad, event);
    checkTemplate(bytes, ad, event);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= bytes.size() && lines.size() < 16;) {
        size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    checkFiring(lines);
    return 0;
}
