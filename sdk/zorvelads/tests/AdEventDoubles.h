// Doubles for the event and action engine: an ad view and the rest of the SDK (ad logs,
// manager, cache) that write every call they get into one shared list of lines.
#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Format.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AdEventDoubles {

using Calls = std::vector<std::string>;
// Event names and the actions of their rules.
using Rules = std::vector<std::pair<std::string, std::vector<std::string>>>;

class Ad : public ZorvelAd {
public:
    explicit Ad(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}

    void showAlert(const std::string& message, const std::string& cancel, const std::string& confirm) override
    {
        add("alert:" + message + "|" + cancel + "|" + confirm);
    }
    bool openUrlInNativeBrowser(const std::string& url) override
    {
        add("native:" + url);
        return true;
    }
    void loadAdFrameWithDelay(int32_t delay, const std::string& offset) override
    {
        add(Foundation::format("loadDelay:%d|%@", delay, offset));
    }
    void resumeFrame() override { add("resume"); }
    bool loadAdFrame(const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::ErrorPtr*) override
    {
        add(Foundation::format("load:%d", frame->binding()));
        return true;
    }
    std::vector<std::shared_ptr<ZorvelAdUnit>> appendAdUnits(int32_t minimum, int32_t maximum) override
    {
        add(Foundation::format("append:%d|%d", minimum, maximum));
        return appended;
    }
    void processExpandAction(const Foundation::Dictionary& params) override
    {
        std::string text = "expand:";
        for (const auto& [key, value] : params)
            text += key + "=" + value.string() + ";";
        add(text);
    }
    void processCollapseAction() override { add("collapse"); }
    void windowOnLoadCalledAction() override { add("fullLoad"); }
    void openSKAppstore(int64_t appId) override { add(Foundation::format("store:%lld", (long long)appId)); }
    void linkProcessed(const std::string& url, const std::string& action) override
    {
        add("link:" + url + "|" + action);
    }
    void linkNotProcessed(const Foundation::ErrorPtr& error, const std::string& action) override
    {
        add("linkFailed:" + action);
    }

    std::vector<std::shared_ptr<ZorvelAdUnit>> appended;

private:
    void add(std::string line) { m_calls->push_back(std::move(line)); }
    std::shared_ptr<Calls> m_calls;
};

class Operations : public ZorvelAdOperations {
public:
    explicit Operations(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}

    struct Logged {
        std::optional<std::string> guid;
        std::shared_ptr<ZorvelAdEvent> event;
        bool setSessionId;
    };
    std::vector<Logged> logged;
    int32_t unitCount = 0;

    void logAdEvent(const std::optional<std::string>& guid, const std::shared_ptr<ZorvelAdEvent>& event,
                    bool setSessionId) override
    {
        logged.push_back({guid, event, setSessionId});
    }
    void sendAdLogsAsync() override
    {
        add("sendAdLogs");
        // What the logged events were marked as when the upload was asked for.
        for (const auto& each : logged)
            markedAtUploads.push_back(each.event && each.event->toBeSent());
    }
    std::vector<bool> markedAtUploads;
    // The GUIDs whose unmarked events were let go.
    std::vector<std::optional<std::string>> forgotten;
    void forgetEventsNotToBeSent(const std::optional<std::string>& guid) override
    {
        forgotten.push_back(guid);
    }
    void delayNewAdForSpace(const std::string& space, const std::optional<std::string>& guid, const ViewPtr&,
                            int64_t delay) override
    {
        add(Foundation::format("delay:%@|%@|%lld", space, guid.value_or("-"), (long long)delay));
    }
    void showNewAdForSpace(const std::string& space, const ViewPtr&, int64_t timeout) override
    {
        add(Foundation::format("show:%@|%lld", space, (long long)timeout));
    }
    void prepareAdForSpace(const std::string& space, const ViewPtr&, int64_t notification) override
    {
        add(Foundation::format("prepare:%@|%lld", space, (long long)notification));
    }
    void deRegisterAdForSpace(const std::string& space) override { add("deregister:" + space); }
    int32_t adUnitCountForSpace(const std::string&) override { return unitCount; }
    void removeAdUnitsForGroupID(const std::string& group, const std::string& space) override
    {
        add("removeGroup:" + group + "|" + space);
    }
    void adUnitForSpace(const std::string& space, const ViewPtr&, int64_t timeout, bool remove) override
    {
        add(Foundation::format("fetch:%@|%lld|%d", space, (long long)timeout, int(remove)));
    }

private:
    void add(std::string line) { m_calls->push_back(std::move(line)); }
    std::shared_ptr<Calls> m_calls;
};

// A frame with its binding, GUID and rules (event name and its actions).
inline std::shared_ptr<ZorvelAdFrame> frame(int32_t binding, std::string guid, Rules rules = {})
{
    auto made = std::make_shared<ZorvelAdFrame>();
    made->setBinding(binding);
    made->setAdLogGUID(std::move(guid));
    ZorvelAdFrame::Callbacks callbacks;
    for (auto& [event, actions] : rules) {
        auto callback = std::make_shared<ZorvelAdCallback>();
        callback->setEvent(event);
        callback->setActions(std::move(actions));
        callbacks[event] = callback;
    }
    made->setAdCallbacks(std::move(callbacks));
    return made;
}

// The doubles installed, with an ad on space "S" whose active unit has three frames
// (bindings 1, 2, 3; GUIDs g0, g1, g2), the first with the given rules.
struct Fixture {
    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<Operations> operations = std::make_shared<Operations>(calls);
    std::shared_ptr<Ad> ad = std::make_shared<Ad>(calls);
    std::shared_ptr<ZorvelAdUnit> unit = std::make_shared<ZorvelAdUnit>();

    explicit Fixture(Rules rules = {})
    {
        ZorvelAdOperations::slot().install(operations);
        unit->addAdFrame(frame(1, "g0", std::move(rules)));
        unit->addAdFrame(frame(2, "g1"));
        unit->addAdFrame(frame(3, "g2"));
        ad->setAdSpace("S");
        ad->addAdUnit(unit);
    }
    ~Fixture() { ZorvelAdOperations::slot().install(nullptr); }
    std::shared_ptr<ZorvelAdFrame> current() const { return unit->curAdFrame(); }
};

} // namespace AdEventDoubles
