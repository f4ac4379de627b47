// The actions a served ad runs in answer to its events: texts chosen by the ad server per frame
// and event ("nextFrame?offset=next", "sendUrlAsync?url=...%{apik}..."), each an action name
// from the fixed table of nineteen and an optional query. One action runs against the ad view,
// the manager, the cache, the ad logs and the caps, and leaves its outcome in the firing's
// result dictionary ("status" "ok" or "fail", "connection", "maxAds"). Class operations only;
// called on the main thread by the event controller.
//
// Reading a parameter decodes it ("+" a blank, percent escapes) and fills its "%{field}"
// templates from the ad fields; the texts come from the ad server and are read as hostile: a
// template that is not closed is kept as it stands, one whose field has no value disappears.
//
// A "checkCap" fires its outcome event, whose rule may check a cap again: such nesting stops
// at MaxCapCheckDepth ("fail"), so a served rule cannot recurse without end.
//
// Notifications ("sendUrlAsync") are one GET each (20 s, no cache, no cookies, never retried)
// sent one after the other by one serial queue; while MaxPendingNotifications wait, a new one
// is dropped.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelAdAction {
public:
    ZorvelAdAction() = delete;

    enum Type : int32_t {
        Unknown,
        NotifyUser,
        LogEvent,
        ProcessRedirect,
        NextFrame,
        NextAdUnit,
        CloseAd,
        VerifyUrl,
        SendUrlAsync,
        SendAdLogs,
        LoadAdComponents,
        DoExpand,
        DoCollapse,
        DirectOpen,
        AdFullyLoaded,
        Delete,
        OpenSKAppStore,
        CheckCap,
        UpdateViewCount,
    };
    static constexpr size_t MaxPendingNotifications = 64;
    // How deep "checkCap" firings may nest (a rule of its outcome event checking a cap again).
    static constexpr int MaxCapCheckDepth = 4;

    // The nineteen action names in their numbers' order (the selector keeps the event list's name).
    static const std::vector<std::string>& adEventArrayInstance();
    // The table name; numbers outside 0-18 answer "unknown".
    static std::string adActionEnumToString(int32_t type);
    // The number of an exact table name; nothing or any other text gives 0.
    static int32_t adActionStringToEnum(const std::optional<std::string>& name);

    // executeAction:fromAdEvent:forAd:withResultAction:params:
    static void executeAction(const std::optional<std::string>& action,
                              const std::shared_ptr<ZorvelAdEvent>& event,
                              const std::shared_ptr<ZorvelAd>& ad, int32_t& resultAction,
                              Foundation::Dictionary& params);
    // executeAction:fromAdEvent:forCombinableAdUnit:withResultAction:params: for the other units of
    // a combinable ad: "logEvent" only.
    static void executeAction(const std::optional<std::string>& action,
                              const std::shared_ptr<ZorvelAdEvent>& event,
                              const std::shared_ptr<ZorvelAdUnit>& unit, int32_t& resultAction,
                              Foundation::Dictionary& params);

    // For an action of an event's rule, before any of the rule's actions runs: when it is a
    // "logEvent", the event marked and given its pairs as the action will, so that no action
    // before it in the list (an upload) finds the event unmarked. Others leave it as it is.
    static void markIfLogEvent(const std::string& action, ZorvelAdEvent& event);

    // The value of the key in the query, decoded and its templates filled, appended to the
    // output; NO (with a debug line) without query, without the key or when it does not decode.
    static bool getUrlFromParamString(const std::optional<std::string>& query, const std::string& key,
                                      std::string* output, const std::shared_ptr<ZorvelAd>& ad,
                                      const std::shared_ptr<ZorvelAdEvent>& event);
    // The text with each "%{field}" replaced by the ad field's URL-escaped value.
    static std::string processTemplate(const std::string& text, const std::shared_ptr<ZorvelAd>& ad,
                                       const std::shared_ptr<ZorvelAdEvent>& event);

    // Queues one GET of the address (dropped while the queue is full).
    static void asyncNotifyAdStateCompleted(const std::string& url);
    // The request itself: "url" (text) of the dictionary; every failure swallowed.
    static void sendAdStateCompleted(const Foundation::Dictionary& notification);
    static void nextAdUnitWithDelay(int64_t delay) { (void)delay; }
};
