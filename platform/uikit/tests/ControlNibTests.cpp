#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/UIKitClasses.h"

#include "TouchSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UIKit;
using CoreGraphics::Rect;

namespace {

// The owner of the nib: it hears the controls' actions by name.
struct Popup : Foundation::Named<Popup, "ControlNibTestsPopup", View> {
    std::vector<std::string> heard;
};

void registerPopup()
{
    registerClasses();
    Runtime::registerClass<Popup>();
    for (const char* action : {"playButtonClicked:", "qualityChanged:"})
        Runtime::registerAction(
            Popup::staticClassName(), action, Runtime::actionOf<Popup>([action](Popup& popup, auto sender) {
                popup.heard.push_back(action + std::string(" ") + std::string(sender->className()));
            }));
}

std::optional<Nib::Objects> load(const std::string& json, const std::shared_ptr<Foundation::Object>& owner,
                                 Foundation::ErrorPtr* error = nullptr)
{
    auto nib = Nib::nibWithData(Foundation::Data::fromString(json), "Popup", error);
    return nib ? nib->instantiateWithOwner(owner, {}, error) : std::nullopt;
}

constexpr const char* kPopupNib = R"({"objects": [
  {"class": "UIView", "id": "root", "frame": [0, 0, 320, 200], "subviews": [
    {"class": "UILabel", "tag": 1, "frame": [10, 10, 300, 40], "text": "5. Пилот", "numberOfLines": 2,
     "textAlignment": "center", "font": {"name": "HelveticaNeue-Bold", "size": 15}, "textColor": "#F3F4F4",
     "shadowColor": "blackColor", "shadowOffset": [0, 1]},
    {"class": "UIButton", "tag": 2, "frame": [10, 60, 120, 40],
     "title": {"normal": "Смотреть", "selected|highlighted": "Пауза"}, "titleColor": "#2D2E30",
     "titleEdgeInsets": [0, 5, 0, 0], "enabled": true,
     "actions": [{"event": "touchUpInside", "target": "File's Owner", "action": "playButtonClicked:"}]},
    {"class": "UISegmentedControl", "tag": 3, "frame": [10, 110, 300, 40], "segments": ["SD", "HD"],
     "selectedSegmentIndex": 0, "tintColor": "#00A8E7",
     "actions": [{"event": "valueChanged", "target": "File's Owner", "action": "qualityChanged:"}]},
    {"class": "UIActivityIndicatorView", "tag": 4, "frame": [150, 160, 20, 20],
     "activityIndicatorViewStyle": "gray", "animating": true}]}]})";

} // namespace

TEST(ControlNib, ControlsTakeTheirPropertiesAndSendTheirActionsFromANib)
{
    registerPopup();
    auto owner = std::make_shared<Popup>();
    Foundation::ErrorPtr error;
    auto objects = load(kPopupNib, owner, &error);
    ASSERT_TRUE(objects) << (error ? error->localizedDescription() : "");
    auto root = std::dynamic_pointer_cast<View>(objects->front());

    auto label = std::dynamic_pointer_cast<Label>(root->viewWithTag(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "5. Пилот");
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(label->font()->fontName(), "HelveticaNeue-Bold");
    EXPECT_EQ(label->shadowOffset(), (CoreGraphics::Size{0, 1}));

    auto button = std::dynamic_pointer_cast<Button>(root->viewWithTag(2));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(ControlStateNormal), "Смотреть");
    EXPECT_EQ(button->titleForState(ControlStateSelected | ControlStateHighlighted), "Пауза");
    EXPECT_EQ(button->titleEdgeInsets().left, 5);

    auto picker = std::dynamic_pointer_cast<SegmentedControl>(root->viewWithTag(3));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->numberOfSegments(), 2);
    EXPECT_EQ(picker->titleForSegmentAtIndex(1), "HD");
    EXPECT_EQ(picker->selectedSegmentIndex(), 0);

    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(root->viewWithTag(4));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());

    auto window = UIKitTesting::shownWindow();
    window->addSubview(root);
    UIKitTesting::tap(window, {70, 80});
    UIKitTesting::tap(window, {250, 130});
    EXPECT_EQ(owner->heard, (std::vector<std::string>{"playButtonClicked: UIButton",
                                                      "qualityChanged: UISegmentedControl"}));
}

TEST(ControlNib, AnUnknownStateOrEventIsAnErrorNamingTheKey)
{
    registerPopup();
    struct Case {
        const char* json;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {R"([{"class": "UIButton", "title": {"pressed": "Play"}}])", "title"},
        {R"([{"class": "UIButton", "actions": [{"event": "touchUp", "target": "File's Owner",
             "action": "playButtonClicked:"}]}])",
         "touchUp"},
        {R"([{"class": "UILabel", "textAlignment": "justified"}])", "textAlignment"},
    };
    for (const auto& c : cases) {
        Foundation::ErrorPtr error;
        EXPECT_FALSE(load(std::string(R"({"objects": )") + c.json + "}", std::make_shared<Popup>(), &error))
            << c.json;
        ASSERT_TRUE(error) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.mentions), std::string::npos)
            << error->localizedDescription();
    }
}
