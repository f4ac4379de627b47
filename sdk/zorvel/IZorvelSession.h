// The analytics session protocol: setters, event, error and page-view recording, pause,
// resume, end and sending. The facade (ZorvelImpl) adopts it and forwards each call to the
// live session on the agent's queue; every caller reaches the session through the facade.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class IZorvelSession {
public:
    virtual ~IZorvelSession() = default;
    virtual void setLatitude(double latitude, double longitude, float horizontalAccuracy,
                             float verticalAccuracy) = 0;
    virtual void setEventLoggingEnabled(bool enabled) = 0;
    virtual void setUserID(const std::optional<std::string>& userID) = 0;
    virtual void setSessionReportsOnCloseEnabled(bool enabled) = 0;
    virtual void setSessionReportsOnPauseEnabled(bool enabled) = 0;
    virtual void setCrashReportingEnabled(bool enabled) = 0;
    virtual void maybeIncrementPageView() = 0;
    virtual void setGenderAsString(const std::optional<std::string>& gender) = 0;
    virtual void setAgeInYears(int32_t years) = 0;
    virtual void setPushToken(const std::optional<std::string>& pushToken) = 0;
    virtual void recordEvent(const std::string& name, const Foundation::Dictionary& parameters) = 0;
    virtual void recordEvent(const std::string& name, const Foundation::Dictionary& parameters,
                             bool timed) = 0;
    virtual void endTimedEvent(const std::string& name, const Foundation::Dictionary& parameters) = 0;
    virtual void recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message,
                             const std::optional<Foundation::Exception>& exception,
                             const std::optional<Foundation::Data>& liveReport) = 0;
    virtual void recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message, const Foundation::ErrorPtr& error,
                             const std::optional<Foundation::Data>& liveReport) = 0;
    virtual void recordError(const std::optional<std::string>& errorId,
                             const std::optional<std::string>& message,
                             const std::optional<std::string>& exceptionString, int32_t errorType,
                             const std::optional<Foundation::Data>& liveReport) = 0;
    virtual void recordPurchaseItem(const Foundation::Value& item) = 0;
    virtual void pauseSession() = 0;
    virtual void resumeSession() = 0;
    virtual void endSession() = 0;
    virtual void sendSessionsToServerForCreateSession() = 0;
};
