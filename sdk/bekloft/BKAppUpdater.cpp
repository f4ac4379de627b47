#include "sdk/bekloft/BKAppUpdater.h"

#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKSDK.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/ProcessUsage.h"
#include "platform/uikit/Application.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>

using Foundation::Dictionary;
using Foundation::Value;

namespace {

// Process-wide flags; the first and the third belong to the main thread, the second to the SDK
// queue.
bool s_inAppUpdatesDisabled = false;
std::atomic<bool> s_isUpdating{false};
bool s_alertShowing = false;

// The key the helper is attached to its alert under.
const char s_helperKey = 0;

constexpr const char* RequiredKeys[] = {"version",   "title",        "release_notes", "company_name",
                                        "plist_url", "release_date", "size"};

std::string text(const Dictionary& offer, const char* key)
{
    return offer.get(key).stringValue();
}

bool forceUpgrade(const Dictionary& offer)
{
    Value force = offer.get("force_upgrade");
    return force.isNumber() && force.boolValue();
}

} // namespace

void BKAppUpdater::promptIfUpdateExists(const Dictionary& reply)
{
    Dispatch::Queue::main().async([reply] {
        if (auto alert = updateAlert(reply))
            alert->show();
    });
}

std::shared_ptr<UIKit::AlertView> BKAppUpdater::updateAlert(const Dictionary& reply)
{
    Foundation::checkMainThread();
    if (s_alertShowing || !BKApplicationInformation::allowInAppUpdate() || s_inAppUpdatesDisabled)
        return nullptr;
    for (const char* key : RequiredKeys) {
        Value value = reply.get(key);
        if (!value.isString() || value.stringValue().empty())
            return nullptr;
    }
    Value force = reply.get("force_upgrade");
    if (!force.isNull() && !force.isNumber())
        return nullptr;
    if (shouldSkipVersion(text(reply, "version")) && !forceUpgrade(reply))
        return nullptr;
    return alertForOffer(reply);
}

std::shared_ptr<UIKit::AlertView> BKAppUpdater::alertForOffer(const Dictionary& reply)
{
    Foundation::checkMainThread();
    bool forced = forceUpgrade(reply);

    std::string title =
        Foundation::format("%@ %@\nNow Available", text(reply, "title"), text(reply, "version"));
    std::string message = Foundation::format(
        "%@\n\n---\n%@ %@\nSize: %@\nRelease Date: %@\nCompany: %@\n\n(Current Version: %@)",
        text(reply, "release_notes"), text(reply, "title"), text(reply, "version"), text(reply, "size"),
        text(reply, "release_date"), text(reply, "company_name"),
        BKApplicationInformation::getApplicationVersion());
    auto helper = std::make_shared<__BKAppUpdater_Helper>();
    auto alert = std::make_shared<UIKit::AlertView>(title, message, helper, std::nullopt,
                                                    std::vector<std::string>{"Install"});
    if (!forced) {
        alert->addButtonWithTitle("Not Now");
        alert->setCancelButtonIndex(alert->addButtonWithTitle("Skip This Build"));
    }
    helper->setAlert(alert);
    helper->setInfo(reply);
    // The alert keeps its helper for as long as it lives.
    alert->setAssociatedValue(&s_helperKey, Value(std::static_pointer_cast<Foundation::Object>(helper)));
    return alert;
}

void BKAppUpdater::setInAppUpdatesDisabled(bool disabled)
{
    Dispatch::Queue::main().async([disabled] { _setInAppUpdatesDisabledInternal(disabled); });
}

void BKAppUpdater::_setInAppUpdatesDisabledInternal(bool disabled)
{
    s_inAppUpdatesDisabled = disabled;
}

bool BKAppUpdater::isUpdating()
{
    return s_isUpdating.load();
}

void BKAppUpdater::setIsUpdating(bool updating)
{
    bk_async_on_sdk_queue([updating] { s_isUpdating.store(updating); });
}

bool BKAppUpdater::shouldSkipVersion(const std::string& version)
{
    auto skipped = Foundation::UserDefaults::standardUserDefaults()->stringForKey(SkipVersionKey);
    return skipped && *skipped == version;
}

void BKAppUpdater::skipVersion(const std::string& version)
{
    auto defaults = Foundation::UserDefaults::standardUserDefaults();
    defaults->setObject(Value(version), SkipVersionKey);
    defaults->synchronize();
}

bool BKAppUpdater::isAlertShowing()
{
    return s_alertShowing;
}

// ---- The alert's delegate ---------------------------------------------------------------------

__BKAppUpdater_Helper::__BKAppUpdater_Helper()
{
    s_alertShowing = true;
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, UIKit::ApplicationWillChangeStatusBarOrientationNotification, Value(),
        [this](const Foundation::Notification& notification) { orientationChange(notification); });
}

__BKAppUpdater_Helper::~__BKAppUpdater_Helper()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
    s_alertShowing = false;
}

bool __BKAppUpdater_Helper::isForced() const
{
    return forceUpgrade(m_info);
}

void __BKAppUpdater_Helper::willPresentAlertView(UIKit::AlertView& alertView)
{
    m_message = alertView.message();
    if (auto application = UIKit::Application::sharedApplication())
        fixMessageForOrientation(application->statusBarOrientation());
}

void __BKAppUpdater_Helper::fixMessageForOrientation(UIKit::InterfaceOrientation orientation)
{
    if (!BKCompatibility::isIdiomIPhone() || isForced())
        return;
    auto alertView = alert();
    if (!alertView)
        return;
    bool portrait = orientation == UIKit::InterfaceOrientationPortrait ||
                    orientation == UIKit::InterfaceOrientationPortraitUpsideDown;
    alertView->setMessage(portrait ? m_message : std::string());
}

void __BKAppUpdater_Helper::orientationChange(const Foundation::Notification& notification)
{
    Value orientation = notification.userInfo.get(UIKit::ApplicationStatusBarOrientationUserInfoKey);
    fixMessageForOrientation(static_cast<UIKit::InterfaceOrientation>(orientation.integerValue()));
}

void __BKAppUpdater_Helper::alertViewClickedButtonAtIndex(UIKit::AlertView& alertView, int buttonIndex)
{
    alertView.setMessage("");
    if (buttonIndex == alertView.firstOtherButtonIndex()) {
        BKAppUpdater::setIsUpdating(true);
        auto url = Foundation::URL::fromString(text(m_info, "plist_url"));
        auto application = UIKit::Application::sharedApplication();
        if (url && application)
            application->openURL(*url);
    } else if (buttonIndex == alertView.cancelButtonIndex()) {
        BKAppUpdater::skipVersion(text(m_info, "version"));
    }
}

void __BKAppUpdater_Helper::dismissAlert()
{
    if (auto alertView = alert())
        alertView->dismissWithClickedButtonIndex(0, false);
}

// ---- Memory monitor -------------------------------------------------------------------------

namespace {

struct MonitorPath {
    std::mutex mutex;
    std::string path;
};

MonitorPath& monitorPath()
{
    static Foundation::NoDestructor<MonitorPath> s_path;
    return *s_path;
}

uint64_t virtualSizeBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

void writeUint32(uint8_t* out, uint32_t value)
{
    out[0] = 0xce;
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint32_t readUint32(const uint8_t* in)
{
    return (uint32_t(in[1]) << 24) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 8) | uint32_t(in[4]);
}

// Appends one record and raises the header's count; the first value of the record that was last
// before it (0 when none).
uint32_t appendRecord(int fd, uint32_t time, uint32_t resident, uint32_t virtualSize)
{
    uint8_t header[5] = {0xdd, 0, 0, 0, 0};
    uint32_t count = 0;
    if (::pread(fd, header, 5, 0) == 5 && header[0] == 0xdd)
        count = (uint32_t(header[1]) << 24) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 8) |
                header[4];
    uint8_t newHeader[5] = {0xdd};
    for (int i = 0; i < 4; ++i)
        newHeader[1 + i] = static_cast<uint8_t>((count + 1) >> (24 - 8 * i));
    (void)::pwrite(fd, newHeader, 5, 0);
    uint32_t lastValue = 0;
    uint8_t last[16];
    if (count > 0 && ::pread(fd, last, 16, 5 + off_t(count - 1) * 16) == 16)
        lastValue = readUint32(last + 1);
    uint8_t record[16] = {0x93};
    writeUint32(record + 1, time);
    writeUint32(record + 6, resident);
    writeUint32(record + 11, virtualSize);
    (void)::pwrite(fd, record, 16, 5 + off_t(count) * 16);
    return lastValue;
}

} // namespace

void BKMemoryMonitor::setRecordPath(std::string path)
{
    std::lock_guard lock(monitorPath().mutex);
    monitorPath().path = std::move(path);
}

void BKMemoryMonitor::recordUsage()
{
    std::string path;
    {
        std::lock_guard lock(monitorPath().mutex);
        path = monitorPath().path;
    }
    if (path.empty())
        return;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    auto resident = static_cast<uint32_t>(System::residentSizeBytes().value_or(0));
    uint32_t lastTime = appendRecord(fd, static_cast<uint32_t>(Foundation::Clock::now()), resident,
                                     static_cast<uint32_t>(virtualSizeBytes()));
    // The stop rule compares the last sample's first value (a time) with the resident size, as
    // the sampler always has.
    bool stop = lastTime > resident && lastTime - resident > 409600;
    if (stop)
        appendRecord(fd, 0, 0, 0);
    ::close(fd);
    if (!stop)
        Dispatch::Queue::global().after(0.1, [] { recordUsage(); });
}
