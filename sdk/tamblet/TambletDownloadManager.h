// The cache of ad assets (full-screen, close and banner images): each asset is downloaded once,
// kept as a file named by the SHA-1 of its URL in "Library/Caches/TambletAds", and served from
// that file afterwards. The whole folder goes when it is found 14 days old at the first use in
// a run. Every request completes one asset analytics event. Callers are on the main thread; a
// cached asset completes before the call returns, a download on the main queue later.
//
//     TambletDownloadManager::sharedManager()->dataFromURL(url, [](std::optional<Foundation::Data> data) {
//         if (!data) ... // "Could not download ..."
//     });
//
// Only the body of a 2xx answer to an http or https URL is an asset: anything else completes
// with nothing and writes no file.
#pragma once

#include "sdk/tamblet/TambletAnalyticsEvent.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class TambletDownloadManager : public Foundation::Named<TambletDownloadManager, "TambletDownloadManager"> {
public:
    using AnalyticsCompletion = std::function<void(const std::optional<Foundation::Data>& data,
                                                   const std::shared_ptr<TambletAnalyticsEventAsset>& event)>;
    using Completion = std::function<void(const std::optional<Foundation::Data>& data)>;

    // The age at which the cache folder is emptied.
    static constexpr double MaximumCacheAge = 1209600; // 14 days
    // The largest asset the promotion server's pictures need, and the time one may take.
    static constexpr uint64_t AssetBodyLimit = 4 * 1024 * 1024;
    static constexpr std::chrono::seconds AssetTimeLimit{30};

    static std::shared_ptr<TambletDownloadManager> sharedManager();

    void dataFromURL(const std::string& url, AnalyticsCompletion completion);
    void dataFromURL(const std::string& url, Completion completion);
    // The folder is emptied at the next use of cachePath.
    void cleanCache() { m_shouldClean = true; }
    std::string cachePath();
    std::shared_ptr<Foundation::OperationQueue> queue();
    static std::string sha1(const std::string& text);
    // Marks a missing asset ("Donwloaded asset nil", "Asset nil") and completes the event.
    static void stats(const std::shared_ptr<TambletAnalyticsEventAsset>& event,
                      const std::optional<Foundation::Data>& data);
    bool shouldClean() const { return m_shouldClean; }
    void setShouldClean(bool clean) { m_shouldClean = clean; }

private:
    std::mutex m_lock;
    std::optional<std::string> m_cachePath;
    std::shared_ptr<Foundation::OperationQueue> m_queue;
    std::atomic<bool> m_shouldClean{false};
};
