// The SDK's process-wide session state, which every part of the SDK reads: the application
// identifier, the SDK's name and version, the testing mode, the time-out of every request, the
// User-Agent the server asked for, and the facts the application gave about its user. One
// instance per process (sharedManager), made on first use and never freed; every value is read
// and written whole under the manager's lock, so any thread may read it.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TambletSessionManager : public Foundation::Named<TambletSessionManager, "TambletSessionManager"> {
public:
    static std::shared_ptr<TambletSessionManager> sharedManager();

    std::optional<std::string> appID() const;
    void setAppID(std::optional<std::string> appID);
    // "ios" and "7.4.0" once a session was started.
    std::optional<std::string> sdkName() const;
    void setSdkName(std::optional<std::string> name);
    std::optional<std::string> sdkVersion() const;
    void setSdkVersion(std::optional<std::string> version);
    // 0 off, 1 testing with ads, 2 testing without ads.
    int testingMode() const;
    void setTestingMode(int mode);
    // Seconds; 0 until a session was started.
    uint32_t connectionTimeout() const;
    void setConnectionTimeout(uint32_t seconds);
    // The User-Agent of every request once the session reply was read.
    std::optional<std::string> customUserAgent() const;
    void setCustomUserAgent(std::optional<std::string> userAgent);

    // 0 unset, 1 male, 2 female.
    int userGender() const;
    void setUserGender(int gender);
    // -1 means unset.
    int userAgeRangeMin() const;
    void setUserAgeRangeMin(int age);
    int userAgeRangeMax() const;
    void setUserAgeRangeMax(int age);
    std::optional<Foundation::Date> userBirthday() const;
    void setUserBirthday(std::optional<Foundation::Date> birthday);
    std::vector<std::string> userInterests() const;
    void setUserInterests(std::vector<std::string> interests);
    std::optional<std::string> userPage() const;
    void setUserPage(std::optional<std::string> page);
    std::optional<double> userLatitude() const;
    std::optional<double> userLongitude() const;
    std::optional<double> userAccuracy() const;
    // Sets the three location facts and latitudeAndLongitudeAreSet.
    void setUserLocation(double latitude, double longitude, double accuracy);
    bool latitudeAndLongitudeAreSet() const;

    TambletSessionManager() = default;

private:
    mutable std::recursive_mutex m_mutex;
    std::optional<std::string> m_appID;
    std::optional<std::string> m_sdkName;
    std::optional<std::string> m_sdkVersion;
    int m_testingMode = 0;
    uint32_t m_connectionTimeout = 0;
    std::optional<std::string> m_customUserAgent;
    int m_userGender = 0;
    int m_userAgeRangeMin = -1;
    int m_userAgeRangeMax = -1;
    std::optional<Foundation::Date> m_userBirthday;
    std::vector<std::string> m_userInterests;
    std::optional<std::string> m_userPage;
    std::optional<double> m_userLatitude;
    std::optional<double> m_userLongitude;
    std::optional<double> m_userAccuracy;
    bool m_latitudeAndLongitudeAreSet = false;
};
