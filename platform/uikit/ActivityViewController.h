// The share sheet (UIActivityViewController): a screen offering the system's ways to share the
// items it was made with (a link is given as its text). Nothing is shared here: the sheet keeps its items for
// tests and the dump, and the user's choice (a test's finish) dismisses it and reports through the completion
// handler which activity ran, if any.
//
//     auto sheet = Foundation::Object::create<UIKit::ActivityViewController>(
//         Foundation::Array{Foundation::Value(url.absoluteString())}, std::vector<std::string>{});
//     sheet->setCompletionHandler([](const std::optional<std::string>& type, bool completed) { ... });
//     controller->presentViewController(sheet, true);
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace UIKit {

class ActivityViewController
    : public Foundation::Named<ActivityViewController, "UIActivityViewController", ViewController> {
public:
    using CompletionHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    // initWithActivityItems:applicationActivities:
    ActivityViewController(Foundation::Array activityItems, std::vector<std::string> applicationActivities);

    const Foundation::Array& activityItems() const { return m_activityItems; }
    const std::vector<std::string>& applicationActivities() const { return m_applicationActivities; }
    const CompletionHandler& completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

    // What the user's choice does (nothing: cancelled): the sheet goes, then the handler hears.
    void finish(const std::optional<std::string>& activityType, bool completed);

    void viewDidLoad() override;
    void describe(Foundation::Dictionary& facts) const override;

private:
    Foundation::Array m_activityItems;
    std::vector<std::string> m_applicationActivities;
    CompletionHandler m_completionHandler;
};

} // namespace UIKit
