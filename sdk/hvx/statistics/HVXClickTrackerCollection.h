// The process's trackers: starts one per URL and keeps it until it is done. After each outcome
// (on the next turn of the run loop) the collection drops every tracker that tracked, and also
// every one that went back to idle without an outcome (its background time ran out), so no
// tracker stays for the life of the process.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "sdk/hvx/statistics/detail/HVXClickTracker.h"

#include <memory>
#include <optional>
#include <vector>

class HVXClickTrackerCollection
    : public Foundation::Named<HVXClickTrackerCollection, "HVXClickTrackerCollection">,
      public HVXClickTrackerDelegate {
public:
    ~HVXClickTrackerCollection() override;
    static std::shared_ptr<HVXClickTrackerCollection> sharedInstance();

    // Texts are made into URLs; elements that make none are skipped.
    void trackURLs(const Foundation::Array& urls);
    void trackURLs(const std::vector<Foundation::URL>& urls);
    void trackURL(const std::optional<Foundation::URL>& url);

    void trackerDidRedirect(HVXClickTracker& tracker, const std::optional<Foundation::URL>& url) override;
    void trackerDidFailWithError(HVXClickTracker& tracker, const Foundation::ErrorPtr& error) override;
    void trackerDidExpire(HVXClickTracker& tracker) override;
    void cleanupTrackers();

    size_t trackerCount() const { return m_trackers.size(); }

private:
    void scheduleCleanup();

    std::vector<std::shared_ptr<HVXClickTracker>> m_trackers;
};
