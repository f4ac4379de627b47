#include "platform/uikit/ActivityViewController.h"

#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

namespace UIKit {

ActivityViewController::ActivityViewController(Foundation::Array activityItems,
                                               std::vector<std::string> applicationActivities)
    : m_activityItems(std::move(activityItems)), m_applicationActivities(std::move(applicationActivities))
{
}

void ActivityViewController::finish(const std::optional<std::string>& activityType, bool completed)
{
    Foundation::checkMainThread();
    auto keep = self<ActivityViewController>();
    dismissViewControllerAnimated(true, [keep, activityType, completed] {
        if (auto handler = keep->m_completionHandler)
            handler(activityType, completed);
    });
}

void ActivityViewController::viewDidLoad()
{
    view()->setBackgroundColor(Color::whiteColor());
}

void ActivityViewController::describe(Foundation::Dictionary& facts) const
{
    Foundation::Array items;
    for (const Foundation::Value& item : m_activityItems)
        items.push_back(Foundation::Value(item.description()));
    facts.set("activityItems", items);
}

} // namespace UIKit
