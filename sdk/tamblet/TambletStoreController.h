// The store sheet of a click: a controller in an overlay window of its own that loads the
// promoted application's page into the platform's store sheet (found by name) and presents it
// once it has loaded. Closing the sheet hides the window, which gives the key back.
//
//     auto store = Foundation::Object::create<TambletStoreController>();
//     store->openStoreWithITunesItemId(100000002);
//
// A store that cannot load (or a platform without the item parameter) shows nothing and reports
// nothing. The controller keeps itself alive from the presentation until the sheet is closed.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/uikit/ViewController.h"
#include "sdk/tamblet/TambletWindow.h"

#include <cstdint>
#include <memory>

class TambletStoreController
    : public Foundation::Named<TambletStoreController, "TambletStoreController", UIKit::ViewController>,
      public StoreKit::StoreProductViewControllerDelegate {
public:
    void openStoreWithITunesItemId(int64_t itemId);
    void productViewControllerDidFinish(
        const std::shared_ptr<StoreKit::StoreProductViewController>& controller) override;

    const std::shared_ptr<TambletWindow>& window() const { return m_window; }
    const std::shared_ptr<StoreKit::StoreProductViewController>& storeViewController() const
    {
        return m_storeViewController;
    }

private:
    // Lets go of the window (and the window of the controller).
    void release();

    std::shared_ptr<TambletWindow> m_window;
    std::shared_ptr<StoreKit::StoreProductViewController> m_storeViewController;
    // Set while the sheet is up.
    std::shared_ptr<TambletStoreController> m_keptAlive;
};
