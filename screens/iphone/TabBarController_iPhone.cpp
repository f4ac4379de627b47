#include "screens/iphone/TabBarController_iPhone.h"

#include "screens/iphone/UpdateDBView_iPhone.h"

#include "app/AppSleepModel.h"
#include "app/NewsModel.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBar.h"
#include "toolkit/categories/UIColorVelk.h"
#include "toolkit/categories/UIViewFrameManipulations.h"
#include "toolkit/controllers/TabTitles.h"
#include "toolkit/controls/NewsBadgeView.h"
#include "toolkit/controls/QueueBadgeView.h"

namespace {

struct PhoneTab {
    const char* normalImage;
    const char* selectedImage;
};

constexpr std::array<PhoneTab, TabBarController_iPhone::TabCount> kPhoneTabs = {{
    {"Menu_TV_Unselected_iPhone", "Menu_TV_Selected_iPhone"},
    {"Menu_MyMovies_Unselected_iPhone", "Menu_MyMovies_Selected_iPhone"},
    {"Menu_News_Unselected_iPhone", "Menu_News_Selected_iPhone"},
    {"Menu_Queue_Unselected_iPhone", "Menu_Queue_Selected_iPhone"},
}};

constexpr int kNewsTab = 2;
constexpr double kTabWidth = 80;
// The smallest a tab's title shrinks to, of its 10 points.
constexpr double kTabTitleMinimumScale = 0.6;
constexpr double kRibbonAnimation = 0.5;

double imageHeight(const char* name)
{
    auto image = UIKit::Image::imageNamed(name);
    return image ? image->size().height : 0;
}

} // namespace

void TabBarController_iPhone::viewDidLoad()
{
    UIKit::TabBarController::viewDidLoad();
    setDelegate(std::dynamic_pointer_cast<UIKit::TabBarControllerDelegate>(self<TabBarController_iPhone>()));
}

void TabBarController_iPhone::hideTabBar()
{
    for (const auto& subview : view()->subviews())
        if (std::dynamic_pointer_cast<UIKit::TabBar>(subview)) {
            subview->setHidden(true);
            return;
        }
}

void TabBarController_iPhone::addCustomElements()
{
    Foundation::checkMainThread();
    double screenHeight = UIKit::Screen::mainScreen()->bounds().size.height;
    double barHeight = imageHeight("TabBarBg_Phone");
    double ribbonHeight = imageHeight("TabBarHeaderRibbon_Phone");
    auto root = view();

    m_mainView = std::make_shared<UIKit::View>(CoreGraphics::Rect{0, 0, 320, barHeight + ribbonHeight});
    m_mainView->setBackgroundColor(UIKit::Color::greenColor());
    m_mainView->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleTopMargin);
    root->addSubview(m_mainView);
    // S − B + R − 10 below the top of a screen-high view; measured from the view's bottom, so
    // a view that leaves the status bar out shows the bar at the same place on the screen.
    double viewHeight = root->bounds().size.height;
    UIViewFrameManipulations::offsetYBy(
        *m_mainView, float(screenHeight - barHeight + ribbonHeight - 10 - (screenHeight - viewHeight)));

    auto ribbon = std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("TabBarHeaderRibbon_Phone"));
    m_mainView->addSubview(ribbon);
    auto background = std::make_shared<UIKit::ImageView>(UIKit::Image::imageNamed("TabBarBg_Phone"));
    UIViewFrameManipulations::offsetYBy(*background, float(ribbonHeight));
    m_mainView->addSubview(background);

    auto titles = TabTitles::localized();
    for (int i = 0; i < TabCount; ++i) {
        auto label = std::make_shared<UIKit::Label>(CoreGraphics::Rect{i * kTabWidth, 0, kTabWidth, 12});
        UIViewFrameManipulations::offsetYBy(*label, 38);
        label->setTextAlignment(UIKit::TextAlignment::Center);
        label->setFont(UIKit::Font::fontWithName("HelveticaNeue-Bold", 10));
        // A long title ("Моя библиотека") shrinks to fit its tab rather than losing its end.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(kTabTitleMinimumScale);
        label->setTextColor(UIKit::Color::whiteColor());
        label->setBackgroundColor(UIKit::Color::clearColor());
        label->setText(titles[i]);
        label->setTag(FirstLabelTag + i);
        m_mainView->addSubview(label);
    }
    for (int i = 0; i < TabCount; ++i) {
        auto button = UIKit::Button::buttonWithType(UIKit::ButtonType::Custom);
        button->setFrame({i * kTabWidth, 0, kTabWidth, 45});
        UIViewFrameManipulations::offsetYBy(*button, 6);
        button->setImage(UIKit::Image::imageNamed(kPhoneTabs[i].normalImage), UIKit::ControlStateNormal);
        auto selected = UIKit::Image::imageNamed(kPhoneTabs[i].selectedImage);
        button->setImage(selected, UIKit::ControlStateSelected);
        button->setImage(selected, UIKit::ControlStateHighlighted);
        button->setImage(selected, UIKit::ControlStateSelected | UIKit::ControlStateHighlighted);
        button->setTag(i);
        button->setAccessibilityLabel("tab " + std::to_string(i));
        m_buttons[i] = button;
        m_mainView->addSubview(button);
    }

    m_newsBadgeView = NewsBadgeView::create({196, 6, 41, 32});
    m_newsBadgeView->setBackgroundColor(UIKit::Color::clearColor());
    m_newsBadgeView->setUserInteractionEnabled(false);
    m_mainView->addSubview(m_newsBadgeView);
    m_queueBadgeView = QueueBadgeView::create({275, 6, 41, 32});
    m_queueBadgeView->setBackgroundColor(UIKit::Color::clearColor());
    m_queueBadgeView->setUserInteractionEnabled(false);
    m_mainView->addSubview(m_queueBadgeView);

    m_updateDBView = UpdateDBView_iPhone::create(ribbon->frame());
    m_mainView->addSubview(m_updateDBView);

    showProgress(false, false);
    std::weak_ptr<TabBarController_iPhone> weak = weakSelf<TabBarController_iPhone>();
    for (const auto& button : m_buttons)
        button->addTarget(weak,
                          Runtime::actionOf<TabBarController_iPhone>(
                              [](TabBarController_iPhone& tabs, std::shared_ptr<Foundation::Object> sender) {
                                  tabs.buttonClicked(sender);
                              }),
                          UIKit::ControlEventTouchUpInside);
    selectTab(0);
}

void TabBarController_iPhone::buttonClicked(const std::shared_ptr<Foundation::Object>& sender)
{
    if (auto button = std::dynamic_pointer_cast<UIKit::View>(sender))
        selectTab(button->tag());
}

void TabBarController_iPhone::selectTab(int index)
{
    Foundation::checkMainThread();
    auto white = UIKit::Color::whiteColor();
    auto grey = UIColorVelk::colorWithHexString("959698").value_or(white);
    for (int i = 0; i < TabCount; ++i)
        if (auto label = m_mainView ? std::dynamic_pointer_cast<UIKit::Label>(
                                          m_mainView->viewWithTag(FirstLabelTag + i))
                                    : nullptr)
            label->setTextColor(i == index ? white : grey);
    if (index >= 0 && index < TabCount)
        for (int i = 0; i < TabCount; ++i)
            if (m_buttons[i])
                m_buttons[i]->setSelected(i == index);

    size_t before = selectedIndex();
    setSelectedIndex(static_cast<size_t>(index));
    if (selectedIndex() == before) {
        auto navigation = std::dynamic_pointer_cast<UIKit::NavigationController>(selectedViewController());
        if (navigation && navigation->viewControllers().size() > 1)
            navigation->popViewControllerAnimated(true);
    }
    if (selectedIndex() == kNewsTab)
        NewsModel::sharedModel()->saveBadgeCounter(0);
}

void TabBarController_iPhone::showProgress(bool show, bool animated)
{
    Foundation::checkMainThread();
    AppSleepModel::sharedModel()->updateActive(show);
    std::weak_ptr<UpdateDBView_iPhone> ribbon = m_updateDBView;
    double alpha = show ? 1 : 0;
    auto change = [ribbon, alpha] {
        if (auto view = ribbon.lock())
            view->setAlpha(alpha);
    };
    if (animated)
        UIKit::View::animateWithDuration(kRibbonAnimation, 0, 0, change, [](bool) {});
    else
        change();
}

void TabBarController_iPhone::updateProgress(float progress)
{
    Foundation::checkMainThread();
    if (m_updateDBView)
        m_updateDBView->setProgress(progress);
    if (progress == 1.0f)
        showProgress(false, true);
}

void TabBarController_iPhone::resetUpdateProgress()
{
    if (m_updateDBView)
        m_updateDBView->resetProgress();
}

void TabBarController_iPhone::hideNewTabBar()
{
    setNewTabBarButtonsHidden(true);
}

void TabBarController_iPhone::showNewTabBar()
{
    setNewTabBarButtonsHidden(false);
}

void TabBarController_iPhone::setNewTabBarButtonsHidden(bool hidden)
{
    for (const auto& button : m_buttons)
        if (button)
            button->setHidden(hidden);
}
