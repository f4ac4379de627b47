#include "toolkit/images/WebImagePrefetcher.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ThreadChecker.h"

std::shared_ptr<WebImagePrefetcher> WebImagePrefetcher::sharedImagePrefetcher()
{
    static Foundation::NoDestructor<std::shared_ptr<WebImagePrefetcher>> s_shared(
        std::make_shared<WebImagePrefetcher>());
    return *s_shared;
}

void WebImagePrefetcher::prefetchURLs(std::vector<Foundation::URL> urls)
{
    Foundation::checkMainThread();
    cancelPrefetching();
    m_startedTime = Foundation::Clock::now();
    m_prefetchURLs = std::move(urls);
    auto manager = WebImageManager::sharedManager();
    for (uint32_t i = 0; i < m_maxConcurrentDownloads; ++i)
        startNext(manager);
}

void WebImagePrefetcher::cancelPrefetching()
{
    Foundation::checkMainThread();
    m_prefetchURLs.clear();
    m_skippedCount = 0;
    m_finishedCount = 0;
    m_requestedCount = 0;
    m_pendingStarts = 0;
    if (auto manager = m_manager.lock())
        manager->cancelForDelegate(self<WebImagePrefetcher>());
}

void WebImagePrefetcher::startPrefetchingAtIndex(size_t index,
                                                 const std::shared_ptr<WebImageManager>& manager)
{
    Foundation::checkMainThread();
    if (index >= m_prefetchURLs.size() || !manager)
        return;
    ++m_requestedCount;
    m_manager = manager;
    manager->downloadWithURL(m_prefetchURLs[index], self<WebImagePrefetcher>(), WebImageLowPriority);
}

void WebImagePrefetcher::startNext(const std::shared_ptr<WebImageManager>& manager)
{
    if (m_starting) {
        ++m_pendingStarts;
        return;
    }
    m_starting = true;
    uint32_t starts = 1;
    while (starts > 0 && m_requestedCount < m_prefetchURLs.size()) {
        --starts;
        startPrefetchingAtIndex(m_requestedCount, manager);
        starts += m_pendingStarts;
        m_pendingStarts = 0;
    }
    m_starting = false;
}

void WebImagePrefetcher::reportStatus()
{
    uint32_t total = uint32_t(m_prefetchURLs.size());
    Foundation::log("Finished prefetching (%d successful, %d skipped, timeElasped %.2f)",
                    int(total - m_skippedCount), int(m_skippedCount),
                    Foundation::Clock::now() - m_startedTime);
}

void WebImagePrefetcher::requestEnded(WebImageManager& manager)
{
    if (m_requestedCount < m_prefetchURLs.size())
        startNext(manager.self<WebImageManager>());
    else if (m_finishedCount == m_requestedCount)
        reportStatus();
}

void WebImagePrefetcher::webImageManagerDidFinishWithImage(WebImageManager& manager,
                                                           const std::shared_ptr<UIKit::Image>& image)
{
    ++m_finishedCount;
    Foundation::log("Prefetched %d out of %d", int(m_finishedCount), int(m_prefetchURLs.size()));
    requestEnded(manager);
}

void WebImagePrefetcher::webImageManagerDidFailWithError(WebImageManager& manager,
                                                         const Foundation::ErrorPtr& error)
{
    ++m_finishedCount;
    ++m_skippedCount;
    Foundation::log("Prefetched %d out of %d (Failed)", int(m_finishedCount), int(m_prefetchURLs.size()));
    requestEnded(manager);
}
