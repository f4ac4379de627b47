// Warms the image cache for a list of addresses: a few low-priority requests at a time (three
// for the shared prefetcher), in list order, each finished or failed one making room for the
// next. It logs each step ("Prefetched 3 out of 10", with " (Failed)" for a failure) and the
// end ("Finished prefetching (9 successful, 1 skipped, timeElasped 0.42)"). A new list or
// cancelPrefetching drops the old one with its requests.
//
//     WebImagePrefetcher::sharedImagePrefetcher()->prefetchURLs(addresses);
//
// Main thread only.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "toolkit/images/WebImageManager.h"
#include "toolkit/images/WebImageManagerDelegate.h"

#include <cstdint>
#include <memory>
#include <vector>

class WebImagePrefetcher : public Foundation::Named<WebImagePrefetcher, "WebImagePrefetcher">,
                           public WebImageManagerDelegate {
public:
    static std::shared_ptr<WebImagePrefetcher> sharedImagePrefetcher();

    // Through the shared manager.
    void prefetchURLs(std::vector<Foundation::URL> urls);
    void cancelPrefetching();
    // Asks the manager for the address at the index (low priority, this prefetcher as requester).
    void startPrefetchingAtIndex(size_t index, const std::shared_ptr<WebImageManager>& manager);
    // Logs the end: successful and skipped counts and the seconds since the start.
    void reportStatus();

    const std::vector<Foundation::URL>& prefetchURLs() const { return m_prefetchURLs; }
    uint32_t maxConcurrentDownloads() const { return m_maxConcurrentDownloads; }
    void setMaxConcurrentDownloads(uint32_t count) { m_maxConcurrentDownloads = count; }

    void webImageManagerDidFinishWithImage(WebImageManager& manager,
                                           const std::shared_ptr<UIKit::Image>& image) override;
    void webImageManagerDidFailWithError(WebImageManager& manager,
                                         const Foundation::ErrorPtr& error) override;

private:
    // One request ended: the next address goes out, or the end is reported.
    void requestEnded(WebImageManager& manager);
    // Starts the next unrequested address, if any.
    void startNext(const std::shared_ptr<WebImageManager>& manager);

    uint32_t m_skippedCount = 0;
    uint32_t m_finishedCount = 0;
    uint32_t m_requestedCount = 0;
    double m_startedTime = 0;
    std::vector<Foundation::URL> m_prefetchURLs;
    uint32_t m_maxConcurrentDownloads = 3;
    // Answers from the memory level come inside the request: the next addresses are started
    // from the outermost call, in a loop, instead of recursing once per cached address.
    bool m_starting = false;
    uint32_t m_pendingStarts = 0;
    // The manager the requests went to, for cancelling them.
    std::weak_ptr<WebImageManager> m_manager;
};
