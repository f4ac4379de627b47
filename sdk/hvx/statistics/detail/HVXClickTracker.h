// Requests one tracking URL, fire and forget, inside a background task: a conditional GET
// through a cached file, following web redirects. The first outcome counts: the download ends
// (200 or 304), or a redirect leads off the web (an "itms-apps:" link: tracked, not requested),
// or the download fails. When background time runs out the tracker resets and says so.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "sdk/hvx/requests/HVXCachedFile.h"

#include <memory>
#include <optional>

class HVXClickTracker;

class HVXClickTrackerDelegate {
public:
    virtual ~HVXClickTrackerDelegate() = default;
    virtual void trackerDidRedirect(HVXClickTracker& tracker, const std::optional<Foundation::URL>& url) {}
    virtual void trackerDidFailWithError(HVXClickTracker& tracker, const Foundation::ErrorPtr& error) {}
    // Background time ran out and the tracker went back to idle without an outcome.
    virtual void trackerDidExpire(HVXClickTracker& tracker) {}
};

class HVXClickTracker : public Foundation::Named<HVXClickTracker, "HVXClickTracker">,
                        public HVXCachedFileDelegate {
public:
    ~HVXClickTracker() override;

    // Nothing for no URL.
    void trackURL(const std::optional<Foundation::URL>& url);
    // Back to idle: the download stops, its file goes, the background task ends.
    void reset();

    std::shared_ptr<HVXClickTrackerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<HVXClickTrackerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool hasTracked() const { return m_hasTracked; }
    // A download is running.
    bool isTracking() const { return m_tracker != nullptr && !m_hasTracked; }
    // The URL of the last request sent (or the off-web redirect target).
    std::optional<Foundation::URL> trackingURL() const;

    Foundation::ErrorPtr cachedFileShouldRedirectToURL(HVXCachedFile& file,
                                                       const Foundation::URL& url) override;
    void cachedFileDownloadDidEnd(HVXCachedFile& file) override;
    void cachedFileDownloadDidFail(HVXCachedFile& file, const Foundation::ErrorPtr& error) override;

private:
    void beginBackgroundTask();
    void endBackgroundTask();

    std::shared_ptr<HVXCachedFile> m_tracker;
    std::weak_ptr<HVXClickTrackerDelegate> m_delegate;
    bool m_hasTracked = false;
    unsigned long m_backgroundTaskID = 0;
};
