#include "sdk/tamblet/TambletSessionManager.h"

#include "platform/foundation/NoDestructor.h"

std::shared_ptr<TambletSessionManager> TambletSessionManager::sharedManager()
{
    static Foundation::NoDestructor<std::shared_ptr<TambletSessionManager>> s_manager(
        std::make_shared<TambletSessionManager>());
    return *s_manager;
}

std::optional<std::string> TambletSessionManager::appID() const
{
    std::lock_guard lock(m_mutex);
    return m_appID;
}

void TambletSessionManager::setAppID(std::optional<std::string> appID)
{
    std::lock_guard lock(m_mutex);
    m_appID = std::move(appID);
}

std::optional<std::string> TambletSessionManager::sdkName() const
{
    std::lock_guard lock(m_mutex);
    return m_sdkName;
}

void TambletSessionManager::setSdkName(std::optional<std::string> name)
{
    std::lock_guard lock(m_mutex);
    m_sdkName = std::move(name);
}

std::optional<std::string> TambletSessionManager::sdkVersion() const
{
    std::lock_guard lock(m_mutex);
    return m_sdkVersion;
}

void TambletSessionManager::setSdkVersion(std::optional<std::string> version)
{
    std::lock_guard lock(m_mutex);
    m_sdkVersion = std::move(version);
}

int TambletSessionManager::testingMode() const
{
    std::lock_guard lock(m_mutex);
    return m_testingMode;
}

void TambletSessionManager::setTestingMode(int mode)
{
    std::lock_guard lock(m_mutex);
    m_testingMode = mode;
}

uint32_t TambletSessionManager::connectionTimeout() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionTimeout;
}

void TambletSessionManager::setConnectionTimeout(uint32_t seconds)
{
    std::lock_guard lock(m_mutex);
    m_connectionTimeout = seconds;
}

std::optional<std::string> TambletSessionManager::customUserAgent() const
{
    std::lock_guard lock(m_mutex);
    return m_customUserAgent;
}

void TambletSessionManager::setCustomUserAgent(std::optional<std::string> userAgent)
{
    std::lock_guard lock(m_mutex);
    m_customUserAgent = std::move(userAgent);
}

int TambletSessionManager::userGender() const
{
    std::lock_guard lock(m_mutex);
    return m_userGender;
}

void TambletSessionManager::setUserGender(int gender)
{
    std::lock_guard lock(m_mutex);
    m_userGender = gender;
}

int TambletSessionManager::userAgeRangeMin() const
{
    std::lock_guard lock(m_mutex);
    return m_userAgeRangeMin;
}

void TambletSessionManager::setUserAgeRangeMin(int age)
{
    std::lock_guard lock(m_mutex);
    m_userAgeRangeMin = age;
}

int TambletSessionManager::userAgeRangeMax() const
{
    std::lock_guard lock(m_mutex);
    return m_userAgeRangeMax;
}

void TambletSessionManager::setUserAgeRangeMax(int age)
{
    std::lock_guard lock(m_mutex);
    m_userAgeRangeMax = age;
}

std::optional<Foundation::Date> TambletSessionManager::userBirthday() const
{
    std::lock_guard lock(m_mutex);
    return m_userBirthday;
}

void TambletSessionManager::setUserBirthday(std::optional<Foundation::Date> birthday)
{
    std::lock_guard lock(m_mutex);
    m_userBirthday = std::move(birthday);
}

std::vector<std::string> TambletSessionManager::userInterests() const
{
    std::lock_guard lock(m_mutex);
    return m_userInterests;
}

void TambletSessionManager::setUserInterests(std::vector<std::string> interests)
{
    std::lock_guard lock(m_mutex);
    m_userInterests = std::move(interests);
}

std::optional<std::string> TambletSessionManager::userPage() const
{
    std::lock_guard lock(m_mutex);
    return m_userPage;
}

void TambletSessionManager::setUserPage(std::optional<std::string> page)
{
    std::lock_guard lock(m_mutex);
    m_userPage = std::move(page);
}

std::optional<double> TambletSessionManager::userLatitude() const
{
    std::lock_guard lock(m_mutex);
    return m_userLatitude;
}

std::optional<double> TambletSessionManager::userLongitude() const
{
    std::lock_guard lock(m_mutex);
    return m_userLongitude;
}

std::optional<double> TambletSessionManager::userAccuracy() const
{
    std::lock_guard lock(m_mutex);
    return m_userAccuracy;
}

void TambletSessionManager::setUserLocation(double latitude, double longitude, double accuracy)
{
    std::lock_guard lock(m_mutex);
    m_userLatitude = latitude;
    m_userLongitude = longitude;
    m_userAccuracy = accuracy;
    m_latitudeAndLongitudeAreSet = true;
}

bool TambletSessionManager::latitudeAndLongitudeAreSet() const
{
    std::lock_guard lock(m_mutex);
    return m_latitudeAndLongitudeAreSet;
}
