#include "sdk/hvx/statistics/detail/HVXClickTracker.h"

#include "platform/foundation/String.h"
#include "platform/uikit/Application.h"
#include "sdk/hvx/HVXRequestError.h"

HVXClickTracker::~HVXClickTracker()
{
    reset();
}

void HVXClickTracker::trackURL(const std::optional<Foundation::URL>& url)
{
    if (!url)
        return;
    reset();
    beginBackgroundTask();
    m_tracker = std::make_shared<HVXCachedFile>(weakSelf<HVXClickTracker>(), url);
    m_tracker->validate();
}

void HVXClickTracker::reset()
{
    m_hasTracked = false;
    if (m_tracker) {
        auto file = std::move(m_tracker);
        file->setDelegate({});
        file->invalidate();
    }
    endBackgroundTask();
}

std::optional<Foundation::URL> HVXClickTracker::trackingURL() const
{
    return m_tracker ? m_tracker->httpDestinationURL() : std::nullopt;
}

void HVXClickTracker::beginBackgroundTask()
{
    auto application = UIKit::Application::sharedApplication();
    if (!application)
        return;
    auto weak = weakSelf<HVXClickTracker>();
    m_backgroundTaskID = application->beginBackgroundTaskWithExpirationHandler([weak] {
        auto tracker = weak.lock();
        if (!tracker)
            return;
        tracker->reset();
        if (auto delegate = tracker->delegate())
            delegate->trackerDidExpire(*tracker);
    });
}

void HVXClickTracker::endBackgroundTask()
{
    if (m_backgroundTaskID == 0)
        return;
    if (auto application = UIKit::Application::sharedApplication())
        application->endBackgroundTask(m_backgroundTaskID);
    m_backgroundTaskID = 0;
}

Foundation::ErrorPtr HVXClickTracker::cachedFileShouldRedirectToURL(HVXCachedFile& file,
                                                                    const Foundation::URL& url)
{
    if (Foundation::hasPrefix(Foundation::asciiLowercase(url.scheme().value_or("")), "http"))
        return nullptr;
    // A store or application link: the tracking is done and the link is never requested.
    cachedFileDownloadDidEnd(file);
    return std::make_shared<Foundation::Error>(HVXRequestErrorDomain, 0);
}

void HVXClickTracker::cachedFileDownloadDidEnd(HVXCachedFile&)
{
    if (m_hasTracked)
        return;
    m_hasTracked = true;
    auto keep = self<HVXClickTracker>();
    if (auto delegate = m_delegate.lock())
        delegate->trackerDidRedirect(*this, trackingURL());
    endBackgroundTask();
}

void HVXClickTracker::cachedFileDownloadDidFail(HVXCachedFile&, const Foundation::ErrorPtr& error)
{
    if (m_hasTracked)
        return;
    m_hasTracked = true;
    auto keep = self<HVXClickTracker>();
    if (auto delegate = m_delegate.lock())
        delegate->trackerDidFailWithError(*this, error);
    endBackgroundTask();
}
