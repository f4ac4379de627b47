#include "platform/uikit/ViewController.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/NibLoader.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TabBarItem.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <algorithm>

namespace UIKit {

namespace {

constexpr double PresentationDuration = 0.3;

bool coversPresenter(const ViewController& presented)
{
    int style = presented.modalPresentationStyle();
    bool sheet = style == ModalPresentationStyleFormSheet || style == ModalPresentationStylePageSheet;
    return !sheet || Device::currentDevice()->userInterfaceIdiom() != UserInterfaceIdiom::Pad;
}

} // namespace

ViewController::ViewController() : ViewController(std::string()) {}

ViewController::ViewController(std::string nibName, std::shared_ptr<Foundation::Bundle> nibBundle)
    : m_nibName(std::move(nibName)), m_nibBundle(std::move(nibBundle))
{
    Foundation::NotificationCenter::defaultCenter().addObserver(
        this, ApplicationDidReceiveMemoryWarningNotification, {},
        [this](const Foundation::Notification&) { didReceiveMemoryWarning(); });
}

ViewController::~ViewController()
{
    Foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// The view.

std::shared_ptr<View> ViewController::view()
{
    Foundation::checkMainThread();
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(std::make_shared<View>(Screen::mainScreen()->applicationFrame()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    Foundation::checkMainThread();
    if (view == m_view)
        return;
    if (m_view && m_view->m_viewController.lock().get() == this)
        m_view->m_viewController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_viewController = weakSelf<ViewController>();
}

void ViewController::loadView()
{
    auto loader = NibLoader::sharedLoader();
    std::string name = m_nibName;
    if (name.empty() && loader && loader->nibExists(std::string(className()), m_nibBundle))
        name = std::string(className());
    if (!name.empty()) {
        // The file loader raises itself for a nib that is missing or does not load (an unknown
        // class in it among them); without a loader, or one that answers nothing, the nib is
        // just as lost.
        if (!loader || !loader->loadNibNamed(name, self<ViewController>(), m_nibBundle))
            Foundation::Exception::raise(
                Foundation::InternalInconsistencyException,
                "-[UIViewController _loadViewFromNibNamed:bundle:] could not load the \"" + name +
                    "\" nib for " + std::string(className()) + ".");
        if (!m_view)
            Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                         "-[UIViewController _loadViewFromNibNamed:bundle:] loaded the \"" +
                                             name + "\" nib but the view outlet was not set.");
        return;
    }
    auto view = std::make_shared<View>(Screen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    setView(std::move(view));
}

// Appearance.

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    Foundation::checkMainThread();
    if (isAppearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        m_appearance = Appearance::Appearing;
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
        appearanceTransitionBegan(true, animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
        appearanceTransitionBegan(false, animated);
    }
}

void ViewController::endAppearanceTransition()
{
    Foundation::checkMainThread();
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
        appearanceTransitionEnded();
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
        appearanceTransitionEnded();
    }
}

// Rotation.

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientationPortrait;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const
{
    return Device::currentDevice()->userInterfaceIdiom() == UserInterfaceIdiom::Pad
               ? InterfaceOrientationMaskAll
               : InterfaceOrientationMaskAllButUpsideDown;
}

bool ViewController::allowsRotationTo(InterfaceOrientation orientation) const
{
    if (Device::currentDevice()->systemMajorVersion() >= 6)
        return shouldAutorotate() && (supportedInterfaceOrientations() & maskOf(orientation));
    return shouldAutorotateToInterfaceOrientation(orientation);
}

InterfaceOrientation ViewController::interfaceOrientation() const
{
    auto top = self<ViewController>();
    for (;;) {
        if (auto parent = top->parentViewController())
            top = parent;
        else if (auto presenting = top->m_presenting.lock())
            top = presenting;
        else
            break;
    }
    if (top->m_view)
        if (auto window = top->m_view->window())
            return window->interfaceOrientation();
    return Application::sharedApplication()->statusBarOrientation();
}

// Titles and bar items.

void ViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_navigationItem)
        m_navigationItem->setTitle(m_title);
    if (m_tabBarItem)
        m_tabBarItem->setTitle(m_title);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = std::make_shared<NavigationItem>(m_title);
    return m_navigationItem;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem()
{
    if (!m_tabBarItem) {
        m_tabBarItem = std::make_shared<TabBarItem>();
        m_tabBarItem->setTitle(m_title);
    }
    return m_tabBarItem;
}

// Children and containers.

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    Foundation::checkMainThread();
    auto self = this->self<ViewController>();
    if (!child || child == self || child->parentViewController() == self)
        return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(self);
    m_children.push_back(child);
    child->m_parent = self;
}

void ViewController::removeFromParentViewController()
{
    Foundation::checkMainThread();
    auto parent = parentViewController();
    if (!parent)
        return;
    auto keep = self<ViewController>();
    std::erase(parent->m_children, keep);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto navigation = parent->asNavigationController())
            return navigation;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController())
        if (auto tabs = parent->asTabBarController())
            return tabs;
    return nullptr;
}

// Presentation.

std::shared_ptr<ViewController> ViewController::presentationContext()
{
    auto context = self<ViewController>();
    while (auto parent = context->parentViewController())
        context = parent;
    return context;
}

void ViewController::afterTransition(bool animated, std::function<void()> done)
{
    View::animateWithDuration(animated ? PresentationDuration : 0, nullptr,
                              [done = std::move(done)](bool) { done(); });
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    Foundation::checkMainThread();
    if (!controller)
        return;
    auto presenter = presentationContext();
    if (presenter->m_presented || presenter->m_transitioning || controller->m_presenting.lock()) {
        Foundation::log("Warning: Attempt to present %@ on %@ while a presentation is in progress!",
                        controller->description(), presenter->description());
        return;
    }
    auto window = presenter->m_view ? presenter->m_view->window() : nullptr;
    if (!window) {
        Foundation::log("Warning: Attempt to present %@ on %@ whose view is not in the window hierarchy!",
                        controller->description(), presenter->description());
        return;
    }
    presenter->m_presented = controller;
    controller->m_presenting = presenter;
    presenter->m_transitioning = true;
    auto view = controller->view();
    bool covers = coversPresenter(*controller);
    if (covers)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
    window->fitControllerView(*controller);
    window->addSubview(view);
    afterTransition(animated, [presenter, controller, covers, completion = std::move(completion)] {
        if (covers)
            presenter->endAppearanceTransition();
        controller->endAppearanceTransition();
        presenter->m_transitioning = false;
        if (completion)
            completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    Foundation::checkMainThread();
    auto presenter = presentationContext();
    auto presented = presenter->m_presented;
    if (!presented) {
        if (auto presenting = presentingViewController())
            presenting->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    if (presenter->m_transitioning)
        return;
    // What the dismissed controller presents goes with it; the topmost is the one seen.
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto controller = presented; controller; controller = controller->m_presented)
        stack.push_back(controller);
    auto top = stack.back();
    bool covers = coversPresenter(*presented);
    presenter->m_transitioning = true;
    top->beginAppearanceTransition(false, animated);
    if (covers)
        presenter->beginAppearanceTransition(true, animated);
    afterTransition(animated, [presenter, stack, top, covers, completion = std::move(completion)] {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if ((*it)->m_view)
                (*it)->m_view->removeFromSuperview();
            (*it)->m_presented.reset();
            (*it)->m_presenting.reset();
        }
        presenter->m_presented.reset();
        top->endAppearanceTransition();
        if (covers)
            presenter->endAppearanceTransition();
        presenter->m_transitioning = false;
        if (completion)
            completion();
    });
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    for (auto controller = self<ViewController>(); controller;
         controller = controller->parentViewController())
        if (controller->m_presented)
            return controller->m_presented;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    for (auto controller = self<ViewController>(); controller;
         controller = controller->parentViewController())
        if (auto presenting = controller->m_presenting.lock())
            return presenting;
    return nullptr;
}

void ViewController::presentMoviePlayerViewControllerAnimated(
    std::shared_ptr<ViewController> moviePlayerViewController)
{
    presentViewController(std::move(moviePlayerViewController), true);
}

void ViewController::dismissMoviePlayerViewControllerAnimated()
{
    dismissViewControllerAnimated(true);
}

// Responders.

std::shared_ptr<Responder> ViewController::nextResponder() const
{
    return m_view ? m_view->superview() : nullptr;
}

std::shared_ptr<Window> ViewController::firstResponderWindow() const
{
    return m_view ? m_view->window() : nullptr;
}

} // namespace UIKit
