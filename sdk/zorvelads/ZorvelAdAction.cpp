#include "sdk/zorvelads/ZorvelAdAction.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/ZorvelUtil.h"
#include "sdk/zorvelads/ZorvelAdConnectionDelegate.h"
#include "sdk/zorvelads/ZorvelAdOperations.h"
#include "sdk/zorvelads/ZorvelAdUtil.h"
#include "sdk/zorvelads/ZorvelEventController.h"
#include "sdk/zorvelads/ZorvelFieldLookup.h"
#include "sdk/zorvelads/ZorvelFreqCapManager.h"
#include "sdk/zorvelads/detail/NameTable.h"
#include "sdk/zorvelads/detail/ZorvelAdsLog.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

using Params = Foundation::Dictionary;

// A notification's answer is never read: a small limit ends a large one early.
constexpr uint64_t NotificationBodyLimit = 64 * 1024;
constexpr double NotificationTimeout = 20;

// The parts of one action text and the firing it runs in.
struct Run {
    std::string name;
    std::optional<std::string> query;
    Params raw;
    const std::shared_ptr<ZorvelAdEvent>& event;
    const std::shared_ptr<ZorvelAd>& ad;
    Params& params;

    std::optional<std::string> decoded(const std::string& key) const
    {
        std::string value;
        if (!ZorvelAdAction::getUrlFromParamString(query, key, &value, ad, event))
            return std::nullopt;
        return value;
    }
    void status(bool ok) const { params.set("status", ok ? "ok" : "fail"); }
};

// A whole decimal integer of at least 1.
std::optional<int64_t> positiveWhole(const std::optional<std::string>& text)
{
    if (!text || text->empty() ||
        !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::optional<int64_t> value = Foundation::exactIntegerValue(*text);
    return value && *value >= 1 ? value : std::nullopt;
}

std::shared_ptr<ZorvelAdFrame> currentFrame(const std::shared_ptr<ZorvelAd>& ad)
{
    std::shared_ptr<ZorvelAdUnit> unit = ad ? ad->activeAdUnit() : nullptr;
    return unit ? unit->curAdFrame() : nullptr;
}

bool frameClosed(const std::shared_ptr<ZorvelAd>& ad)
{
    std::shared_ptr<ZorvelAdFrame> frame = currentFrame(ad);
    return frame && frame->frameClosed();
}

// "native" equal to "true": the system browser (ok when it opened).
bool openNative(const Run& run, const std::string& url)
{
    if (run.decoded("native") != "true")
        return false;
    run.status(run.ad && run.ad->openUrlInNativeBrowser(url));
    return true;
}

void notifyUser(const Run& run)
{
    std::optional<std::string> message = run.decoded("message");
    if (!message) {
        run.status(false);
        return;
    }
    if (run.ad)
        run.ad->showAlert(*message, run.decoded("cancelDisplay").value_or("Yes"),
                          run.decoded("confirmDisplay").value_or("No"));
}

void processRedirect(const Run& run)
{
    std::optional<std::string> url = run.decoded("url");
    if (!url)
        return run.status(false);
    if (openNative(run, *url))
        return;
    run.status(true);
    auto follower = std::make_shared<ZorvelAdConnectionDelegate>();
    if (Foundation::URLConnectionPtr connection =
            follower->openReferralURL(*url, run.ad, ZorvelAdAction::ProcessRedirect, 0, 0))
        run.params.set("connection",
                       Foundation::Value(std::static_pointer_cast<Foundation::Object>(connection)));
}

void nextFrame(const Run& run)
{
    std::optional<std::string> offset = run.decoded("offset");
    if (!offset)
        return run.status(false);
    if (std::optional<std::string> delayText = run.decoded("delay")) {
        std::optional<int64_t> delay = positiveWhole(delayText);
        if (!delay || *delay > INT32_MAX)
            return run.status(false);
        if (run.ad)
            run.ad->loadAdFrameWithDelay(int32_t(*delay), *offset);
        return;
    }
    std::shared_ptr<ZorvelAdUnit> unit = run.ad ? run.ad->activeAdUnit() : nullptr;
    if (!unit)
        return run.status(false);
    if (*offset == "current") {
        run.ad->resumeFrame();
        return run.status(true);
    }
    std::shared_ptr<ZorvelAdFrame> frame;
    if (*offset == "next")
        frame = unit->nextAdFrame();
    else if (*offset == "previous")
        frame = unit->prevAdFrame();
    else if (std::optional<int64_t> index = Foundation::exactIntegerValue(*offset);
             index && *index >= 0 && *index <= INT32_MAX && offset->front() != '-')
        frame = unit->gotoAdFrame(int32_t(*index));
    if (!frame)
        return run.status(false);
    Foundation::ErrorPtr error;
    if (!run.ad->loadAdFrame(frame, &error) && error)
        ZorvelAdsLog::debug("Error loading ad frame on delay [%@]", error->description());
    run.status(true);
}

void nextAdUnit(const Run& run)
{
    std::shared_ptr<ZorvelAdOperations> operations = ZorvelAdOperations::current();
    const std::string space = run.ad ? run.ad->adSpace() : std::string();
    auto parent = run.ad ? run.ad->parentView() : nullptr;
    if (std::optional<std::string> delayText = run.decoded("delay")) {
        std::optional<int64_t> delay = positiveWhole(delayText);
        if (!delay)
            return run.status(false);
        std::shared_ptr<ZorvelAdFrame> frame = currentFrame(run.ad);
        operations->delayNewAdForSpace(space, frame ? frame->adLogGUID() : std::nullopt, parent, *delay);
        return run.status(true);
    }
    std::optional<int64_t> count;
    if (const Foundation::Value* left = run.params.find("maxAds"))
        count = left->longLongValue();
    else if (std::optional<std::string> text = run.decoded("maxAds"))
        count = Foundation::longLongValue(*text);
    if (!count || *count < 1)
        return run.status(false);
    run.params.set("maxAds", Foundation::Value(*count - 1));
    int64_t value = 2;
    if (run.ad && run.ad->adRendered()) {
        value = 3;
        run.ad->setNotificationFlag(3);
    }
    if (run.ad && run.ad->displayWhenReady())
        operations->showNewAdForSpace(space, parent, value);
    else
        operations->prepareAdForSpace(space, parent, value);
    run.status(true);
}

void sendUrl(const Run& run, bool verify)
{
    std::optional<std::string> url = run.decoded("url");
    if (!url)
        return run.status(false);
    if (!verify) {
        ZorvelAdAction::asyncNotifyAdStateCompleted(*url);
        return run.status(true);
    }
    std::optional<Foundation::URL> address = Foundation::URL::fromString(*url);
    auto application = UIKit::Application::sharedApplication();
    run.status(address && application && application->canOpenURL(*address));
}

void loadAdComponents(const Run& run)
{
    int64_t bounds[2] = {1, 10};
    const char* keys[2] = {"min", "max"};
    for (int each = 0; each < 2; ++each) {
        const Foundation::Value* given =
            run.event && run.event->paramMap() ? run.event->paramMap()->find(keys[each]) : nullptr;
        if (!given)
            continue;
        std::optional<int64_t> value =
            positiveWhole(given->isString() ? std::optional(given->string()) : std::nullopt);
        if (!value || *value > INT32_MAX)
            return run.status(false);
        bounds[each] = *value;
    }
    if (!run.ad)
        return run.status(false);
    run.ad->setIsLoadingAdComponents(true);
    if (run.ad->appendAdUnits(int32_t(bounds[0]), int32_t(bounds[1])).empty()) {
        ZorvelAdsLog::debug("Not enough adUnits to show an offerwall");
        return run.status(false);
    }
    run.status(true);
}

void directOpen(const Run& run)
{
    std::optional<std::string> url = run.decoded("url");
    if (!url)
        return run.status(false);
    if (openNative(run, *url))
        return;
    if (run.ad)
        run.ad->linkProcessed(*url, "directOpen");
    run.status(true);
}

void deleteGroup(const Run& run)
{
    const Foundation::Value* group = run.raw.find("groupId");
    if (!group || !group->isString() || group->string().empty()) {
        ZorvelAdsLog::debug("ZorvelAdAction: no groupId parameter found for delete ads action");
        return;
    }
    std::shared_ptr<ZorvelAdOperations> operations = ZorvelAdOperations::current();
    const std::string space = run.ad ? run.ad->adSpace() : std::string();
    operations->removeAdUnitsForGroupID(group->string(), space);
    if (operations->cacheCount(space) == 0)
        operations->adUnitForSpace(space, run.ad ? run.ad->parentView() : nullptr, 1, false);
}

void openStore(const Run& run)
{
    if (!ZorvelAdUtil::canDoSKAppStore()) {
        ZorvelAdsLog::debug(
            "ZorvelAdAction: StoreKit framework is not linked in, cannot open in-app appstore");
        return;
    }
    const Foundation::Value* appId = run.raw.find("appID");
    if (run.ad)
        run.ad->openSKAppstore(appId && appId->isString() ? Foundation::intValue(appId->string()) : 0);
}

thread_local int s_capFiringDepth = 0;

void checkCap(const Run& run)
{
    std::optional<std::string> idHash = run.decoded("idHash");
    if (!idHash)
        return run.status(false);
    // A rule of the outcome event may check a cap again: served rules must not nest firings
    // without end.
    if (s_capFiringDepth >= ZorvelAdAction::MaxCapCheckDepth) {
        ZorvelAdsLog::debug("ZorvelAdAction: checkCap nested too deeply");
        return run.status(false);
    }
    // The cap manager removes an expired record and writes the line of a capped one.
    std::string outcome = ZorvelFreqCapManager::checkCap(*idHash) ? "capExhausted" : "capNotExhausted";
    run.status(true);
    if (!run.ad)
        return;
    Params fired;
    fired.set("maxAds", Foundation::Value(
                            int64_t(ZorvelAdOperations::current()->adUnitCountForSpace(run.ad->adSpace()))));
    ++s_capFiringDepth;
    ZorvelEventController::fireEvent(outcome, run.ad, currentFrame(run.ad), fired);
    --s_capFiringDepth;
}

void updateViewCount(const Run& run)
{
    std::optional<std::string> idHash = run.decoded("idHash");
    if (!idHash)
        return run.status(false);
    // Counted by the cap manager under its lock, which writes the line of a capped object.
    ZorvelFreqCapManager::updateViewCount(*idHash);
    run.status(true);
}

void logEvent(const Run& run)
{
    if (!run.event)
        return;
    run.event->markToBeSent(run.raw);
    run.status(true);
}

// The text percent-decoded except its "%{field}" templates (and an unclosed "%{" with all after
// it), which stay as they are for filling; nothing when a piece does not decode.
std::optional<std::string> decodeAroundTemplates(std::string_view text)
{
    std::string decoded;
    while (!text.empty()) {
        size_t open = text.find("%{");
        std::optional<std::string> piece = ZorvelUtil::decodeFromPercentEscapeString(text.substr(0, open));
        if (!piece)
            return std::nullopt;
        decoded += *piece;
        if (open == std::string_view::npos)
            break;
        size_t close = text.find('}', open + 2);
        size_t end = close == std::string_view::npos ? text.size() : close + 1;
        decoded += text.substr(open, end - open);
        text.remove_prefix(end);
    }
    return decoded;
}

// The actions that do nothing on a closed frame.
bool stopsOnClosedFrame(int32_t type)
{
    using Action = ZorvelAdAction;
    return type == Action::ProcessRedirect || type == Action::NextFrame || type == Action::NextAdUnit ||
           type == Action::CloseAd || type == Action::DirectOpen;
}

// What an action does that a person would see or that leaves a trace, for the refusal's log
// line; nothing for the others. A page asking for one of these needs the person's touch
// (ZorvelAd::mayActForPage); leaving for the system or the store takes it where it leaves.
const char* personsAction(int32_t type)
{
    using Action = ZorvelAdAction;
    switch (type) {
    case Action::NotifyUser:
        return "a message box";
    case Action::ProcessRedirect:
        return "a click-through";
    case Action::DirectOpen:
        return "opening the click-through browser";
    case Action::DoExpand:
        return "an expansion";
    default:
        return nullptr;
    }
}

// The name, query and raw pairs of an action text; false without a text.
bool split(const std::optional<std::string>& action, std::string& name, std::optional<std::string>& query,
           Params& raw)
{
    if (!action)
        return false;
    std::optional<std::string> head;
    raw = ZorvelUtil::createParamKeysDictFromUrlParams(action, &head, &query).value_or(Params());
    name = head.value_or(*action);
    return true;
}

Dispatch::Queue& notificationQueue()
{
    static Foundation::NoDestructor<std::shared_ptr<Dispatch::Queue>> queue(
        Dispatch::Queue::createSerial("com.zorvel.ads.notifications"));
    return **queue;
}

std::atomic<size_t> s_pendingNotifications{0};

} // namespace

const std::vector<std::string>& ZorvelAdAction::adEventArrayInstance()
{
    static const Foundation::NoDestructor<std::vector<std::string>> names(std::vector<std::string>{
        "unknown", "notifyUser", "logEvent", "processRedirect", "nextFrame", "nextAdUnit", "closeAd",
        "verifyUrl", "sendUrlAsync", "sendAdLogs", "loadAdComponents", "doExpand", "doCollapse", "directOpen",
        "adFullyLoaded", "delete", "openSKAppStore", "checkCap", "updateViewCount"});
    return names.get();
}

std::string ZorvelAdAction::adActionEnumToString(int32_t type)
{
    return ZorvelNameTable::nameOf(adEventArrayInstance(), type);
}

int32_t ZorvelAdAction::adActionStringToEnum(const std::optional<std::string>& name)
{
    return ZorvelNameTable::numberOf(adEventArrayInstance(), name);
}

void ZorvelAdAction::executeAction(const std::optional<std::string>& action,
                                   const std::shared_ptr<ZorvelAdEvent>& event,
                                   const std::shared_ptr<ZorvelAd>& ad, int32_t& resultAction,
                                   Foundation::Dictionary& params)
{
    Foundation::checkMainThread();
    std::string name;
    std::optional<std::string> query;
    Params raw;
    if (!split(action, name, query, raw)) {
        resultAction = Unknown;
        return;
    }
    int32_t type = adActionStringToEnum(name);
    resultAction = type;
    ZorvelAdsLog::debug("Action is %@ for actionString %@", adActionEnumToString(type), name);
    Run run{name, query, raw, event, ad, params};
    if (stopsOnClosedFrame(type) && frameClosed(ad))
        return run.status(true);
    // Refused as a failed action: the ad view answers the page as for one that failed.
    if (const char* what = personsAction(type); what && ad && !ad->mayActForPage(what))
        return run.status(false);
    switch (type) {
    case NotifyUser:
        return notifyUser(run);
    case LogEvent:
        return logEvent(run);
    case ProcessRedirect:
        return processRedirect(run);
    case NextFrame:
        return nextFrame(run);
    case NextAdUnit:
        return nextAdUnit(run);
    case CloseAd:
        if (ad)
            ZorvelAdOperations::current()->deRegisterAdForSpace(ad->adSpace());
        return run.status(true);
    case VerifyUrl:
        return sendUrl(run, true);
    case SendUrlAsync:
        return sendUrl(run, false);
    case SendAdLogs:
        return ZorvelAdOperations::current()->sendAdLogsAsync();
    case LoadAdComponents:
        return loadAdComponents(run);
    case DoExpand:
        if (ad)
            ad->processExpandAction(raw);
        return;
    case DoCollapse:
        if (ad)
            ad->processCollapseAction();
        return;
    case DirectOpen:
        return directOpen(run);
    case AdFullyLoaded:
        if (ad)
            ad->windowOnLoadCalledAction();
        return;
    case Delete:
        return deleteGroup(run);
    case OpenSKAppStore:
        return openStore(run);
    case CheckCap:
        return checkCap(run);
    case UpdateViewCount:
        return updateViewCount(run);
    default:
        ZorvelAdsLog::debug("Unknown Action %@", name);
        resultAction = Unknown;
    }
}

void ZorvelAdAction::executeAction(const std::optional<std::string>& action,
                                   const std::shared_ptr<ZorvelAdEvent>& event,
                                   const std::shared_ptr<ZorvelAdUnit>& unit, int32_t& resultAction,
                                   Foundation::Dictionary& params)
{
    (void)unit;
    std::string name;
    std::optional<std::string> query;
    Params raw;
    if (!split(action, name, query, raw)) {
        resultAction = Unknown;
        return;
    }
    resultAction = adActionStringToEnum(name);
    if (resultAction == LogEvent) {
        if (event)
            event->markToBeSent(raw);
        params.set("status", "ok");
        return;
    }
    ZorvelAdsLog::debug("Unknown Action %@", name);
    resultAction = Unknown;
}

void ZorvelAdAction::markIfLogEvent(const std::string& action, ZorvelAdEvent& event)
{
    std::string name;
    std::optional<std::string> query;
    Params raw;
    if (split(action, name, query, raw) && adActionStringToEnum(name) == LogEvent)
        event.markToBeSent(raw);
}

bool ZorvelAdAction::getUrlFromParamString(const std::optional<std::string>& query, const std::string& key,
                                           std::string* output, const std::shared_ptr<ZorvelAd>& ad,
                                           const std::shared_ptr<ZorvelAdEvent>& event)
{
    if (!output) {
        ZorvelAdsLog::debug("newUrl must be allocated");
        return false;
    }
    if (!query) {
        ZorvelAdsLog::debug("No parameters specified for sending url");
        return false;
    }
    for (std::string_view rest = *query;;) {
        size_t end = rest.find('&');
        std::string_view piece = rest.substr(0, end);
        if (size_t equals = piece.find('=');
            equals != std::string_view::npos && piece.substr(0, equals) == key) {
            std::string value(piece.substr(equals + 1));
            for (size_t at = value.find('+'); at != std::string::npos; at = value.find('+', at + 3))
                value.replace(at, 1, "%20");
            std::optional<std::string> decoded = decodeAroundTemplates(value);
            if (!decoded)
                break;
            *output += processTemplate(*decoded, ad, event);
            return true;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    ZorvelAdsLog::debug("No URL specified for sending notification");
    return false;
}

std::string ZorvelAdAction::processTemplate(const std::string& text, const std::shared_ptr<ZorvelAd>& ad,
                                            const std::shared_ptr<ZorvelAdEvent>& event)
{
    ZorvelFieldLookup::Subject subject;
    if (std::shared_ptr<ZorvelAdFrame> frame = currentFrame(ad))
        subject.adLog = ZorvelAdOperations::current()->adLogFacts(frame->adLogGUID());
    if (event)
        subject.eventSessionStartTimeOffset = event->sessionStartTimeOffset();
    std::string result;
    size_t at = 0;
    for (size_t open = text.find("%{"); open != std::string::npos; open = text.find("%{", at)) {
        size_t close = text.find('}', open + 2);
        if (close == std::string::npos)
            break;
        result.append(text, at, open - at);
        std::string field = text.substr(open + 2, close - open - 2);
        if (std::optional<std::string> value =
                ZorvelFieldLookup::getStringValueForField(field, subject, true))
            result += *value;
        else
            ZorvelAdsLog::debug("Couldn't find replacement for %@", field);
        at = close + 1;
    }
    result.append(text, at);
    return result;
}

void ZorvelAdAction::asyncNotifyAdStateCompleted(const std::string& url)
{
    if (s_pendingNotifications.fetch_add(1) >= MaxPendingNotifications) {
        s_pendingNotifications.fetch_sub(1);
        ZorvelAdsLog::debug("Zorvel: HTTP async task dropped [sendAdStateCompleted]: %@", url);
        return;
    }
    Foundation::Dictionary notification{{"url", url}, {"attempts", Foundation::Value(int64_t(0))}};
    notificationQueue().async([notification] {
        sendAdStateCompleted(notification);
        s_pendingNotifications.fetch_sub(1);
    });
}

void ZorvelAdAction::sendAdStateCompleted(const Foundation::Dictionary& notification)
{
    ZorvelUtil::guard([&] {
        const Foundation::Value& url = notification.get("url");
        std::optional<Foundation::URL> address =
            url.isString() ? Foundation::URL::fromString(url.string()) : std::nullopt;
        auto request = Foundation::MutableURLRequest::create(
            address, Foundation::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData,
            NotificationTimeout);
        request->setHTTPMethod("GET");
        request->setHTTPShouldHandleCookies(false);
        request->setBodyLimit(NotificationBodyLimit);
        request->setTotalTimeLimit(std::chrono::seconds(int(NotificationTimeout)));
        Foundation::URLResponsePtr response;
        Foundation::ErrorPtr error;
        Foundation::URLConnection::sendSynchronousRequest(request, &response, &error);
        if (error)
            ZorvelAdsLog::debug("Zorvel: HTTP async task sent [sendAdStateCompleted] error: %@",
                                error->description());
    });
}
