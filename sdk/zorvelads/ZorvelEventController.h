// One firing of an event on an ad: the first call records the event in the ad log of the frame
// (for a combinable ad's "rendered", in the log of every unit, running each other unit's first
// "rendered" action), marked as the rule's "logEvent" actions will mark it, so that whatever
// order the rule lists its actions in, an upload among them carries the event; every call runs
// one action of the frame's rule for the event, until none is left. Events without a rule that have a
// built-in answer ("expand", "collapse", "open", "didCompleteFullLoad", "eventListenerAdded") get it; the
// served rule itself is never changed, so each firing builds its own default with its own query. Main thread
// only.
//
//     auto controller = std::make_shared<ZorvelEventController>();
//     Foundation::Dictionary params;
//     int32_t resultAction = 0;
//     while (controller->processEvent("clicked?x=1", ad, ad->activeAdUnit()->curAdFrame(), resultAction,
//     params))
//         ;
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Object.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelEventController : public Foundation::Named<ZorvelEventController, "ZorvelEventController"> {
public:
    // processEvent:forAd:currentFrame:withResultAction:params: YES when it ran an action, NO when
    // nothing is left. The result action gets the number of the action run; the dictionary
    // collects "status" and what actions leave ("connection", "maxAds").
    bool processEvent(const std::optional<std::string>& event, const std::shared_ptr<ZorvelAd>& ad,
                      const std::shared_ptr<ZorvelAdFrame>& currentFrame, int32_t& resultAction,
                      Foundation::Dictionary& params);

    // Fires the event on the ad with a new controller, driven to its end (with the debug line
    // after each action run).
    static void fireEvent(const std::string& event, const std::shared_ptr<ZorvelAd>& ad,
                          const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::Dictionary& params);
    // The same, handing each action's result to `eachResult`, which answers whether to go on;
    // true when the event's actions ran out.
    static bool fireEvent(const std::string& event, const std::shared_ptr<ZorvelAd>& ad,
                          const std::shared_ptr<ZorvelAdFrame>& frame, Foundation::Dictionary& params,
                          const std::function<bool(int32_t resultAction)>& eachResult);

    const std::shared_ptr<ZorvelAd>& ad() const { return m_ad; }
    const std::shared_ptr<ZorvelAdFrame>& adFrame() const { return m_adFrame; }
    const std::shared_ptr<ZorvelAdEvent>& adEvent() const { return m_adEvent; }
    int32_t event() const { return m_event; }
    int32_t curActionIndex() const { return m_curActionIndex; }

private:
    void recordEvent(const std::string& eventText, const std::string& head,
                     const std::optional<std::string>& query,
                     const std::optional<Foundation::Dictionary>& eventParams, int32_t& resultAction,
                     Foundation::Dictionary& params);
    void recordCombinableRender(const std::string& head, const std::optional<std::string>& query,
                                const std::optional<Foundation::Dictionary>& eventParams, int64_t offset,
                                int32_t& resultAction, Foundation::Dictionary& params);

    std::shared_ptr<ZorvelAd> m_ad;
    std::shared_ptr<ZorvelAdFrame> m_adFrame;
    std::shared_ptr<ZorvelAdEvent> m_adEvent;
    int32_t m_event = 0;
    int32_t m_curActionIndex = 0;
    // The built-in default of this firing, when the frame's rule has no action for the event.
    std::optional<std::vector<std::string>> m_defaultActions;
};
