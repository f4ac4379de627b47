#include "sdk/zorvelads/ZorvelEventController.h"

#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdAction.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

namespace {

int64_t sessionStartOffset()
{
    return Foundation::longLongValue(
        ZorvelFieldLookup::getStringValueForFieldType(ZorvelFieldLookup::So, false).value_or(""));
}

const std::vector<std::string>* callbackActions(const std::shared_ptr<ZorvelAdFrame>& frame,
                                                const std::string& head)
{
    if (!frame)
        return nullptr;
    auto found = frame->adCallbacks().find(head);
    if (found == frame->adCallbacks().end() || !found->second || !found->second->actions())
        return nullptr;
    return &*found->second->actions();
}

// The one action an event without a rule gets; none for the others.
std::optional<std::string> defaultAction(int32_t event)
{
    switch (event) {
    case ZorvelAdEvent::Expand:
        return "doExpand";
    case ZorvelAdEvent::Collapse:
        return "doCollapse";
    case ZorvelAdEvent::Open:
        return "directOpen";
    case ZorvelAdEvent::DidCompleteFullLoad:
        return "adFullyLoaded";
    default:
        return std::nullopt;
    }
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The action text as it runs: "%{eventParams}" is the event's query.
std::string actionText(const std::string& action, const std::optional<std::string>& query)
{
    return replaceAll(action, "%{eventParams}", query.value_or(""));
}

// What the rule's "logEvent" actions will make of the event, done before the event is logged and
// any action runs: an upload listed before them ("sendAdLogs", "logEvent") then carries it, where
// it would otherwise take the event unmarked and drop it.
void markAsTheRuleWill(const std::vector<std::string>* actions, const std::optional<std::string>& query,
                       ZorvelAdEvent& event)
{
    if (actions)
        for (const std::string& action : *actions)
            ZorvelAdAction::markIfLogEvent(actionText(action, query), event);
}

} // namespace

bool ZorvelEventController::processEvent(const std::optional<std::string>& event,
                                         const std::shared_ptr<ZorvelAd>& ad,
                                         const std::shared_ptr<ZorvelAdFrame>& currentFrame,
                                         int32_t& resultAction, Foundation::Dictionary& params)
{
    Foundation::checkMainThread();
    if (!event) {
        ZorvelAdsLog::debug("No event specified");
        params.set("status", "ok");
        return false;
    }
    std::optional<std::string> head;
    std::optional<std::string> query;
    std::optional<Foundation::Dictionary> eventParams =
        ZorvelUtil::createParamKeysDictFromUrlParams(event, &head, &query);
    std::string name = head.value_or(*event);
    int32_t number = ZorvelAdEvent::adEventStringToEnum(name);
    if (m_event == 0) {
        m_event = number;
        m_ad = ad;
        m_adFrame = currentFrame;
    }
    if (m_curActionIndex == 0)
        recordEvent(*event, name, query, eventParams, resultAction, params);
    if (!m_ad || !m_adFrame) {
        params.set("status", "ok");
        return false;
    }

    const std::vector<std::string>* actions =
        m_defaultActions ? &*m_defaultActions : callbackActions(m_adFrame, name);
    if (!actions || size_t(m_curActionIndex) >= actions->size()) {
        if (m_curActionIndex != 0 ||
            !(defaultAction(m_event) || m_event == ZorvelAdEvent::EventListenerAdded)) {
            params.set("status", "ok");
            return false;
        }
        if (m_event == ZorvelAdEvent::EventListenerAdded) {
            m_ad->setMraidAdLoaded(true);
            return false;
        }
        // Built for this firing only: the served rule keeps its list, so a later firing builds
        // its default again with its own query.
        m_defaultActions = std::vector<std::string>{*defaultAction(m_event) + (query ? "?" + *query : "")};
        actions = &*m_defaultActions;
    }
    std::string action = actionText((*actions)[size_t(m_curActionIndex)], query);
    ++m_curActionIndex;
    ZorvelAdAction::executeAction(action, m_adEvent, m_ad, resultAction, params);
    return true;
}

void ZorvelEventController::recordEvent(const std::string& eventText, const std::string& head,
                                        const std::optional<std::string>& query,
                                        const std::optional<Foundation::Dictionary>& eventParams,
                                        int32_t& resultAction, Foundation::Dictionary& params)
{
    int64_t offset = sessionStartOffset();
    std::shared_ptr<ZorvelAdUnit> active = m_ad ? m_ad->activeAdUnit() : nullptr;
    if (active && active->combinable() == 1 && m_event == ZorvelAdEvent::Rendered) {
        recordCombinableRender(head, query, eventParams, offset, resultAction, params);
        return;
    }
    auto recorded = std::make_shared<ZorvelAdEvent>(m_event, eventText, eventParams, offset);
    bool requestOutcome = m_event == ZorvelAdEvent::Requested || m_event == ZorvelAdEvent::Filled ||
                          m_event == ZorvelAdEvent::Unfilled;
    recorded->setToBeSent(requestOutcome);
    // Without an ad or a frame no action runs (below).
    if (m_ad)
        markAsTheRuleWill(callbackActions(m_adFrame, head), query, *recorded);
    m_adEvent = recorded;
    ZorvelAdOperations::current()->logAdEvent(m_adFrame ? m_adFrame->adLogGUID() : std::nullopt, recorded,
                                              requestOutcome);
}

void ZorvelEventController::recordCombinableRender(const std::string& head,
                                                   const std::optional<std::string>& query,
                                                   const std::optional<Foundation::Dictionary>& eventParams,
                                                   int64_t offset, int32_t& resultAction,
                                                   Foundation::Dictionary& params)
{
    std::shared_ptr<ZorvelAdOperations> operations = ZorvelAdOperations::current();
    for (const std::shared_ptr<ZorvelAdUnit>& unit : m_ad->allAdUnitsList()) {
        if (!unit)
            continue;
        std::shared_ptr<ZorvelAdFrame> frame = unit->curAdFrame();
        auto recorded =
            std::make_shared<ZorvelAdEvent>(ZorvelAdEvent::Rendered, std::nullopt, eventParams, offset);
        recorded->setToBeSent(true);
        if (unit == m_ad->activeAdUnit()) {
            markAsTheRuleWill(callbackActions(m_adFrame, head), query, *recorded);
            m_adEvent = recorded;
        } else if (const std::vector<std::string>* actions = callbackActions(frame, head);
                   actions && !actions->empty()) {
            ZorvelAdAction::executeAction(actions->front(), recorded, unit, resultAction, params);
        }
        operations->logAdEvent(frame ? frame->adLogGUID() : std::nullopt, recorded, false);
    }
}

void ZorvelEventController::fireEvent(const std::string& event, const std::shared_ptr<ZorvelAd>& ad,
                                      const std::shared_ptr<ZorvelAdFrame>& frame,
                                      Foundation::Dictionary& params)
{
    fireEvent(event, ad, frame, params, [](int32_t) { return true; });
}

bool ZorvelEventController::fireEvent(const std::string& event, const std::shared_ptr<ZorvelAd>& ad,
                                      const std::shared_ptr<ZorvelAdFrame>& frame,
                                      Foundation::Dictionary& params,
                                      const std::function<bool(int32_t resultAction)>& eachResult)
{
    auto controller = std::make_shared<ZorvelEventController>();
    int32_t resultAction = 0;
    while (controller->processEvent(event, ad, frame, resultAction, params)) {
        if (ZorvelUtil::isDebugLogEnabled())
            ZorvelAdsLog::debug("Result Action %@ with Param Status %@ with Params %@",
                                ZorvelAdAction::adActionEnumToString(resultAction), params.get("status"),
                                Foundation::Value(params));
        if (!eachResult(resultAction))
            return false;
    }
    return true;
}
