#include "platform/media/AudioSession.h"

#include <array>

namespace AVFoundation {

std::shared_ptr<AudioSession> AudioSession::sharedInstance()
{
    static const auto s_shared = std::make_shared<AudioSession>();
    return s_shared;
}

bool AudioSession::setCategory(const std::string& category, Foundation::ErrorPtr* error)
{
    static constexpr std::array known{AudioSessionCategoryAmbient, AudioSessionCategorySoloAmbient,
                                      AudioSessionCategoryPlayback, AudioSessionCategoryRecord,
                                      AudioSessionCategoryPlayAndRecord};
    for (const char* name : known) {
        if (category == name) {
            std::lock_guard lock(m_mutex);
            m_category = category;
            return true;
        }
    }
    if (error)
        // The platform's "parameter error" status.
        *error = Foundation::Error::create(Foundation::OSStatusErrorDomain, -50);
    return false;
}

std::string AudioSession::category() const
{
    std::lock_guard lock(m_mutex);
    return m_category;
}

AudioSessionRouteDescription AudioSession::currentRoute() const
{
    std::lock_guard lock(m_mutex);
    return m_route;
}

void AudioSession::setCurrentRoute(AudioSessionRouteDescription route)
{
    std::lock_guard lock(m_mutex);
    m_route = std::move(route);
}

} // namespace AVFoundation
