#include "sdk/hvx/statistics/HVXClickTrackerCollection.h"

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

HVXClickTrackerCollection::~HVXClickTrackerCollection()
{
    for (auto& tracker : m_trackers)
        tracker->reset();
}

std::shared_ptr<HVXClickTrackerCollection> HVXClickTrackerCollection::sharedInstance()
{
    static Foundation::NoDestructor<std::shared_ptr<HVXClickTrackerCollection>> s_collection(
        std::make_shared<HVXClickTrackerCollection>());
    return *s_collection;
}

void HVXClickTrackerCollection::trackURLs(const Foundation::Array& urls)
{
    for (const Foundation::Value& element : urls)
        if (const std::string* text = element.asString())
            if (auto url = Foundation::URL::fromString(*text))
                trackURL(url);
}

void HVXClickTrackerCollection::trackURLs(const std::vector<Foundation::URL>& urls)
{
    for (const Foundation::URL& url : urls)
        trackURL(url);
}

void HVXClickTrackerCollection::trackURL(const std::optional<Foundation::URL>& url)
{
    // A tracker without a URL would never finish: none is made.
    if (!url)
        return;
    auto tracker = std::make_shared<HVXClickTracker>();
    tracker->setDelegate(weakSelf<HVXClickTrackerCollection>());
    m_trackers.push_back(tracker);
    tracker->trackURL(url);
}

void HVXClickTrackerCollection::trackerDidRedirect(HVXClickTracker&, const std::optional<Foundation::URL>&)
{
    scheduleCleanup();
}

void HVXClickTrackerCollection::trackerDidFailWithError(HVXClickTracker&, const Foundation::ErrorPtr&)
{
    scheduleCleanup();
}

void HVXClickTrackerCollection::trackerDidExpire(HVXClickTracker&)
{
    scheduleCleanup();
}

void HVXClickTrackerCollection::cleanupTrackers()
{
    std::erase_if(m_trackers, [](const std::shared_ptr<HVXClickTracker>& tracker) {
        return tracker->hasTracked() || !tracker->isTracking();
    });
}

void HVXClickTrackerCollection::scheduleCleanup()
{
    auto weak = weakSelf<HVXClickTrackerCollection>();
    Foundation::RunLoop::current().perform([weak] {
        if (auto collection = weak.lock())
            collection->cleanupTrackers();
    });
}
