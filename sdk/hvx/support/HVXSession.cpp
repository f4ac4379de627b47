#include "sdk/hvx/support/HVXSession.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/system/Crypto.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "sdk/hvx/support/HVXDevice.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

struct SessionOnce {
    std::once_flag idiomOnce;
    bool phoneIdiom = true;
    std::once_flag metadataOnce;
    Foundation::Dictionary metadata;
    std::mutex activitiesLock;
    bool ranEarlyActivities = false;
    std::vector<std::function<void()>> activities;
};

SessionOnce& sessionOnce()
{
    static Foundation::NoDestructor<SessionOnce> s_once;
    return *s_once;
}

} // namespace

HVXSession::HVXSession()
{
    // Digest bytes 8 to 15 of a random UUID's MD5, read little-endian.
    const Foundation::UUID uuid = Foundation::UUID::create();
    const auto& bytes = uuid.bytes();
    Foundation::Data digest = System::Crypto::md5(Foundation::Data(bytes.data(), bytes.size()));
    const uint8_t* d = digest.bytes();
    for (int i = 15; i >= 8; --i)
        m_sessionID = (m_sessionID << 8) | d[i];
}

std::shared_ptr<HVXSession> HVXSession::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXSession>> s_session(std::make_shared<HVXSession>());
    return *s_session;
}

bool HVXSession::isAppActive() const
{
    if (!HVXDevice::isOSAtLeastMajor(4, 0, 0))
        return true;
    auto application = UIKit::Application::sharedApplication();
    bool background = application && application->applicationState() == UIKit::ApplicationState::Background;
    return !(background && m_appFinishedLaunching);
}

bool HVXSession::isPhoneIdiom() const
{
    SessionOnce& once = sessionOnce();
    std::call_once(once.idiomOnce, [&] {
        once.phoneIdiom =
            UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Phone;
    });
    return once.phoneIdiom;
}

std::optional<std::string> HVXSession::iTunesMetadataPath() const
{
    std::string documents = Foundation::Sandbox::documentsDirectory();
    if (documents.empty())
        return std::nullopt;
    return (std::filesystem::path(documents) / ".." / "iTunesMetadata.plist").lexically_normal().string();
}

Foundation::Dictionary HVXSession::iTunesMetadata() const
{
    SessionOnce& once = sessionOnce();
    std::call_once(once.metadataOnce, [&] {
        auto path = iTunesMetadataPath();
        if (!path)
            return;
        std::ifstream file(*path, std::ios::binary);
        if (!file)
            return;
        std::stringstream contents;
        contents << file.rdbuf();
        std::string bytes = contents.str();
        auto value = Foundation::PropertyList::fromData(Foundation::Data::fromString(bytes));
        if (value && value->isDictionary())
            once.metadata = value->dictionary();
    });
    return once.metadata;
}

void HVXSession::runEarlyActivities()
{
    std::vector<std::function<void()>> activities;
    {
        SessionOnce& once = sessionOnce();
        std::lock_guard guard(once.activitiesLock);
        if (once.ranEarlyActivities)
            return;
        once.ranEarlyActivities = true;
        activities = std::move(once.activities);
    }
    auto weak = weakSelf<HVXSession>();
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, UIKit::ApplicationDidFinishLaunchingNotification, Foundation::Value(),
        [weak](const Foundation::Notification&) {
            if (auto session = weak.lock())
                session->appDidFinishLaunching();
        });
    for (auto& activity : activities)
        activity();
}

void HVXSession::addEarlyActivity(std::function<void()> activity)
{
    {
        SessionOnce& once = sessionOnce();
        std::lock_guard guard(once.activitiesLock);
        if (!once.ranEarlyActivities) {
            once.activities.push_back(std::move(activity));
            return;
        }
    }
    activity();
}

void HVXSession::appDidFinishLaunching()
{
    m_appFinishedLaunching = true;
    Foundation::NotificationCenter::defaultCenter().removeObserver(
        this, UIKit::ApplicationDidFinishLaunchingNotification);
}
