// One slot's statistics, persisted per ad unit: how long the ad took to arrive ("prl") and to
// render ("prnl"), the time to the first click ("ppcl"), the click's landing time ("pcl", with
// the impression ticket "pit"), the landing page's load and display ("plpl", "plpd"), the
// click and navigation counters and flags, the mediation adapters' durations and exit codes,
// and the rewriting of click URLs (updateStatsAndReturnSpamClickURL). Each build of the
// parameters sends the measurements once: timings are removed and counters set to 0.
#pragma once

#include "platform/foundation/URL.h"
#include "sdk/hvx/statistics/detail/HVXStatistics.h"

#include <optional>
#include <string>
#include <vector>

class HVXSlotStatistics : public Foundation::Named<HVXSlotStatistics, "HVXSlotStatistics", HVXStatistics> {
public:
    HVXSlotStatistics() = default;

    static std::vector<std::string> allTimingNames()
    {
        return {"prl", "pcl", "ppcl", "plpl", "plpd", "prnl"};
    }
    static std::vector<std::string> allCounterNames() { return {"pcbo", "pclb", "plpnc", "plpsnc", "pcc"}; }

    const std::optional<std::string>& identifier() const { return m_identifier; }
    // The slot's ad unit ID: the first one names what is read and written.
    void setIdentifier(const std::string& identifier);
    std::optional<Foundation::Dictionary> parameters() override;

    void setBreakOutToSafari() { setFlagWithParameterName("pcbo"); }
    void setClickBackgroundedApp() { setFlagWithParameterName("pclb"); }
    void incrementPageNavigationCount() { incrementParameterCount("plpnc"); }
    void incrementSSLPageNavigationCount() { incrementParameterCount("plpsnc"); }
    void incrementClickCount() { incrementParameterCount("pcc"); }
    void setAppOpenInterstitialTimeOut() { setFlagWithParameterName("aoi_timedout"); }
    void setAppOpenInterstitialNoFill() { setFlagWithParameterName("aoi_nofill"); }

    // Counts the click and, for a click on the vendor's domains, dates it and may add the
    // click signal to the URL's query.
    Foundation::URL updateStatsAndReturnSpamClickURL(const Foundation::URL& url);
    // The host ends with one of the click domains ("as_domains", else the built-in ones).
    static bool isHarlundAdUrl(const Foundation::URL& url);

    void startTimingAdapter();
    void endTimingAdapterWithExitCode(int32_t exitCode);
    void resetTimingAdapters();
    std::optional<std::string> adapterExitCodesParameter() const;
    std::optional<std::string> adapterDurationsParameter() const;

private:
    std::optional<std::string> m_identifier;
};
