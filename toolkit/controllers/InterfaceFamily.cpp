#include "toolkit/controllers/InterfaceFamily.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TabBarController.h"
#include "toolkit/controllers/CatalogueScreen.h"

void InterfaceFamily::showAlertWithMessage(const std::string& message, const std::string& cancelButtonTitle)
{
    Foundation::checkMainThread();
    auto alert = std::make_shared<UIKit::AlertView>(
        alertTitle(), message, std::weak_ptr<UIKit::AlertViewDelegate>(), cancelButtonTitle);
    alert->show();
}

std::shared_ptr<UIKit::NavigationController> InterfaceFamily::catalogueTab() const
{
    auto tabs = this->tabs();
    if (!tabs || tabs->viewControllers().empty())
        return nullptr;
    auto catalogue = std::dynamic_pointer_cast<UIKit::NavigationController>(tabs->viewControllers().front());
    if (!catalogue || catalogue->viewControllers().empty())
        return nullptr;
    return catalogue;
}

std::shared_ptr<CatalogueScreen> InterfaceFamily::catalogueScreen() const
{
    auto tab = catalogueTab();
    if (!tab)
        return nullptr;
    auto root = tab->viewControllers().front();
    root->view();
    auto catalogue = std::dynamic_pointer_cast<CatalogueScreen>(root);
    if (!catalogue)
        Foundation::Exception::raise(Foundation::InternalInconsistencyException,
                                     "The first tab's root screen (" + std::string(root->className()) +
                                         ") is not a catalogue screen");
    return catalogue;
}

void InterfaceFamily::revealCatalogueScreen()
{
    Foundation::checkMainThread();
    if (auto tab = catalogueTab())
        tab->viewControllers().front()->view()->setAlpha(1);
}

void InterfaceFamily::showCurrentServerAlert()
{
    Foundation::checkMainThread();
    if (auto catalogue = catalogueScreen())
        catalogue->showCurrentServerAlert();
}

void InterfaceFamily::showArtworkInCatalogue(const std::shared_ptr<Artwork>& show)
{
    Foundation::checkMainThread();
    auto tab = catalogueTab();
    if (!tab)
        return;
    tab->popToRootViewControllerAnimated(false);
    auto catalogue = catalogueScreen();
    tab->viewControllers().front()->view()->setAlpha(1);
    catalogue->showArtwork(show);
}
