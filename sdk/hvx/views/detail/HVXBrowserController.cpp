#include "sdk/hvx/views/detail/HVXBrowserController.h"

#include "platform/network/MutableURLRequest.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"
#include "platform/runtime/Properties.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Toolbar.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/requests/HVXSlotInterface.h"
#include "sdk/hvx/statistics/HVXSlotStatistics.h"
#include "sdk/hvx/support/HVXDevice.h"
#include "sdk/hvx/views/HVXOpener.h"
#include "sdk/hvx/views/detail/HVXBrowserWebView.h"
#include "sdk/hvx/views/detail/HVXBrowserWebViewDelegate.h"
#include "sdk/hvx/views/detail/HVXIntrinsicImages.h"

#include <mutex>

namespace {

constexpr double BrowserToolbarHeight = 44;
constexpr double BrowserPhoneLandscapeToolbarHeight = 30;
constexpr double BrowserButtonWidth = 27;
constexpr double BrowserSpinnerSide = 20;

// The browser's page delegate reaches the controller by name: it refreshes the toolbar and
// counts navigations in the slot's statistics.
void registerBrowserMethodsOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        Runtime::registerClass<HVXBrowserController>();
        const auto name = HVXBrowserController::staticClassName();
        Runtime::registerMethod(name, "refreshToolbar",
                                [](Foundation::Object& target, const Foundation::Array&) {
                                    if (auto* browser = dynamic_cast<HVXBrowserController*>(&target))
                                        browser->refreshToolbar();
                                    return Foundation::Value();
                                },
                                {"v", "@", ":"});
        Runtime::registerProperty(name, "slot", [](const Foundation::Object& target) {
            auto* browser = dynamic_cast<const HVXBrowserController*>(&target);
            auto slot = browser ? std::dynamic_pointer_cast<Foundation::Object>(browser->slot()) : nullptr;
            return slot ? Foundation::Value(slot) : Foundation::Value();
        });
    });
}

bool browserOnPhone()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Phone;
}

} // namespace

HVXBrowserControllerPrivate::~HVXBrowserControllerPrivate()
{
    if (m_webView && m_webViewDelegate && m_webView->delegate() == m_webViewDelegate)
        m_webView->setDelegate({});
}

HVXBrowserController::HVXBrowserController() : Named(std::make_shared<HVXBrowserControllerPrivate>())
{
    registerBrowserMethodsOnce();
}

std::shared_ptr<HVXBrowserControllerPrivate> HVXBrowserController::vars() const
{
    return std::static_pointer_cast<HVXBrowserControllerPrivate>(privateData());
}

std::shared_ptr<HVXBrowserWebView> HVXBrowserController::webView() const
{
    return vars()->m_webView;
}

std::shared_ptr<UIKit::Toolbar> HVXBrowserController::toolbar() const
{
    return vars()->m_toolbar;
}

void HVXBrowserController::viewDidLoad()
{
    HVXViewController::viewDidLoad();
    view()->setBackgroundColor(UIKit::Color::whiteColor());
}

void HVXBrowserController::viewWillAppear(bool animated)
{
    HVXViewController::viewWillAppear(animated);
    auto companion = vars();
    if (companion->m_webView)
        return;
    auto root = view();
    const auto bounds = root->bounds();
    const bool phoneLandscape = browserOnPhone() && HVXDevice::sharedInstance()->isOrientationLandscape();
    const double toolbarHeight = phoneLandscape ? BrowserPhoneLandscapeToolbarHeight : BrowserToolbarHeight;

    auto web = Foundation::Object::create<HVXBrowserWebView>(
        CoreGraphics::Rect{0, 0, bounds.size.width, bounds.size.height - toolbarHeight + 1});
    web->setAutoresizingMask(phoneLandscape ? 50 : 18);
    web->setViewController(weakSelf<UIKit::ViewController>());
    web->setShowDebug(false);
    web->setDataDetectorTypes(UIKit::DataDetectorTypeAll);
    auto delegate = std::make_shared<HVXBrowserWebViewDelegate>();
    companion->m_webViewDelegate = delegate;
    web->setDelegate(delegate);
    companion->m_webView = web;
    root->addSubview(web);

    if (companion->m_urlToLoad) {
        auto url = companion->m_urlToLoad;
        auto referring = companion->m_referringURLToLoad;
        companion->m_urlToLoad.reset();
        companion->m_referringURLToLoad.reset();
        load(url, referring);
    }

    auto bar = std::make_shared<UIKit::Toolbar>(
        CoreGraphics::Rect{0, bounds.size.height - toolbarHeight + 1, bounds.size.width, toolbarHeight});
    bar->setAutoresizingMask(42);
    bar->setAutoresizesSubviews(true);
    bar->setTintColor(UIKit::Color::blackColor());
    companion->m_toolbar = bar;
    root->addSubview(bar);
    createToolbarButtons();
    refreshToolbar();
}

std::shared_ptr<UIKit::BarButtonItem>
HVXBrowserController::buttonWithImage(std::shared_ptr<UIKit::Image> image, const std::string& name,
                                      double width, bool enabled, std::function<void()> action)
{
    auto item =
        std::make_shared<UIKit::BarButtonItem>(std::move(image), UIKit::BarButtonItemStyle::Plain,
                                               [action = std::move(action)](const auto&) { action(); });
    item->setWidth(width);
    item->setEnabled(enabled);
    item->setIsAccessibilityElement(true);
    item->setAccessibilityLabel(name);
    return item;
}

void HVXBrowserController::createToolbarButtons()
{
    auto companion = vars();
    auto images = HVXIntrinsicImages::sharedInstance();
    // Each button acts on the browser while it lives.
    auto on = [weak = weakSelf<HVXBrowserController>()](void (HVXBrowserController::*method)()) {
        return [weak, method] {
            if (auto browser = weak.lock())
                (browser.get()->*method)();
        };
    };
    companion->m_flexibleSpaceButton =
        std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::FlexibleSpace);
    companion->m_backButton = buttonWithImage(images->browserBackButton(), "Back", BrowserButtonWidth, false,
                                              on(&HVXBrowserController::back));
    companion->m_forwardButton =
        buttonWithImage(images->browserForwardButton(), "Forward", BrowserButtonWidth, false,
                        on(&HVXBrowserController::forward));

    auto spinner = std::make_shared<UIKit::ActivityIndicatorView>(UIKit::ActivityIndicatorViewStyle::White);
    spinner->setFrame({0, 0, BrowserSpinnerSide, BrowserSpinnerSide});
    spinner->setAutoresizingMask(5);
    companion->m_spinner = spinner;
    companion->m_spinnerContainingButton = std::make_shared<UIKit::BarButtonItem>(spinner);
    companion->m_spinnerContainingButton->setWidth(BrowserSpinnerSide);
    companion->m_spinnerContainingButton->setAccessibilityLabel("Spinner");

    companion->m_reloadButton = std::make_shared<UIKit::BarButtonItem>(
        UIKit::BarButtonSystemItem::Refresh,
        [reload = on(&HVXBrowserController::reload)](const auto&) { reload(); });
    companion->m_reloadButton->setWidth(BrowserButtonWidth);
    companion->m_reloadButton->setAccessibilityLabel("Reload");

    companion->m_safariButton = std::make_shared<UIKit::BarButtonItem>(
        UIKit::BarButtonSystemItem::Action,
        [open = on(&HVXBrowserController::openInSafari)](const auto&) { open(); });
    companion->m_safariButton->setWidth(BrowserButtonWidth);
    companion->m_safariButton->setEnabled(false);
    companion->m_safariButton->setAccessibilityLabel("View in Safari");

    companion->m_doneButton = std::make_shared<UIKit::BarButtonItem>(
        UIKit::BarButtonSystemItem::Done,
        [close = on(&HVXBrowserController::relinquishScreen)](const auto&) { close(); });
    companion->m_doneButton->setStyle(UIKit::BarButtonItemStyle::Done);
    companion->m_doneButton->setAccessibilityLabel("Done");
}

void HVXBrowserController::refreshToolbar()
{
    auto companion = vars();
    auto web = companion->m_webView;
    if (!web || !companion->m_toolbar || !companion->m_backButton)
        return;
    companion->m_backButton->setEnabled(web->canGoBack());
    companion->m_forwardButton->setEnabled(web->canGoForward());
    const bool loading = web->isLoading();
    if (loading)
        companion->m_spinner->startAnimating();
    else
        companion->m_spinner->stopAnimating();
    companion->m_safariButton->setEnabled(!loading);
    auto space = [&] {
        return std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::FlexibleSpace);
    };
    companion->m_toolbar->setItems(
        {companion->m_backButton, space(), companion->m_forwardButton, space(),
         loading ? companion->m_spinnerContainingButton : companion->m_reloadButton, space(),
         companion->m_safariButton, space(), companion->m_doneButton});
}

void HVXBrowserController::load(const std::optional<Foundation::URL>& url,
                                const std::optional<Foundation::URL>& referringURL)
{
    if (!url)
        return;
    auto companion = vars();
    if (!companion->m_webView) {
        companion->m_urlToLoad = url;
        companion->m_referringURLToLoad = referringURL;
        return;
    }
    auto request = Foundation::MutableURLRequest::create(url);
    if (referringURL) {
        // The host alone: the landing page learns where the click came from, not the ad's URL.
        if (auto host = referringURL->host())
            request->setValue(*host, "Referer");
    }
    companion->m_webView->loadRequest(request);
}

void HVXBrowserController::back()
{
    if (auto web = webView(); web && web->canGoBack())
        web->goBack();
}

void HVXBrowserController::forward()
{
    if (auto web = webView(); web && web->canGoForward())
        web->goForward();
}

void HVXBrowserController::relinquishScreen()
{
    // The page shown ends with the browser: nothing brings it back.
    if (auto web = webView())
        web->closePage();
    HVXViewController::relinquishScreen();
}

void HVXBrowserController::stop()
{
    if (auto web = webView())
        web->stopLoading();
}

void HVXBrowserController::reload()
{
    if (auto web = webView())
        web->reload();
}

void HVXBrowserController::openInSafari()
{
    auto web = webView();
    auto request = web ? web->request() : nullptr;
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    // A temporary opener without slot or delegate: the user's own tap leaves the application.
    auto opener = std::make_shared<HVXOpener>();
    opener->setDelegateManager(privateData()->m_delegateManager);
    opener->openApp(url);
    if (auto slot = privateData()->m_slot; slot && slot->slotStats())
        slot->slotStats()->setBreakOutToSafari();
}

void HVXBrowserController::didRotateFromInterfaceOrientation(
    UIKit::InterfaceOrientation fromInterfaceOrientation)
{
    HVXViewController::didRotateFromInterfaceOrientation(fromInterfaceOrientation);
    if (auto web = webView())
        web->didRotateToOrientation(interfaceOrientation());
}
