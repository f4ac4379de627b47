// A named stopwatch on the SDK's monotonic clock (counter, which is Clock::monotonic, so the
// manual clock drives it) with a small dictionary of user data. A timing with an explicit end
// measures nothing until it is ended; otherwise a running one measures up to now. Spans never
// go below 0: a timing restored from another boot of the clock may start "after" now.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class HVXTiming : public Foundation::Named<HVXTiming, "HVXTiming"> {
public:
    // Seconds on the monotonic clock.
    static double counter();

    // Without a name the timing is named after itself ("HVXTiming (0x...)").
    explicit HVXTiming(std::optional<std::string> category = std::nullopt);
    static std::shared_ptr<HVXTiming>
    timingWithDictionaryRepresentation(const Foundation::Dictionary& representation);
    // {"category", "start", "end", "userData"}.
    Foundation::Dictionary dictionaryRepresentation() const;
    std::shared_ptr<HVXTiming> copy() const;
    std::string description() const override;

    void start();
    // Only a started timing ends.
    void end();
    void reset();
    uint32_t elapsedMilliseconds() const;
    std::string elapsedMillisecondsString() const;
    bool isActive() const;

    void setValue(const Foundation::Value& value, const std::string& key);
    Foundation::Value valueForKey(const std::string& key) const;
    void removeValueForKey(const std::string& key);
    Foundation::Dictionary keysAndValues() const;

    const std::string& category() const { return m_category; }
    bool explicitEnd() const { return m_explicitEnd; }
    void setExplicitEnd(bool explicitEnd) { m_explicitEnd = explicitEnd; }
    double startTimestamp() const;
    void setStartTimestamp(double seconds);
    double endTimestamp() const;
    void setEndTimestamp(double seconds);

private:
    std::string m_category;
    bool m_explicitEnd = false;
    mutable std::mutex m_timeIntervalLock;
    double m_startTimestamp = 0;
    double m_endTimestamp = 0;
    mutable std::recursive_mutex m_monitor;
    Foundation::Dictionary m_userData;
};
