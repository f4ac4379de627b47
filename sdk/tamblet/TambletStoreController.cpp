#include "sdk/tamblet/TambletStoreController.h"

#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"

void TambletStoreController::openStoreWithITunesItemId(int64_t itemId)
{
    m_window = Foundation::Object::create<TambletWindow>();
    m_window->setRootViewController(self<TambletStoreController>());
    m_storeViewController = std::dynamic_pointer_cast<StoreKit::StoreProductViewController>(
        Runtime::instantiate(StoreKit::StoreProductViewController::staticClassName()));
    std::optional<Foundation::Value> key =
        Runtime::constantNamed(StoreKit::StoreProductParameterITunesItemIdentifierName);
    if (!m_storeViewController || !key || key->isNull()) {
        release();
        return;
    }
    m_storeViewController->setDelegate(weakSelf<TambletStoreController>());
    Foundation::Dictionary parameters;
    parameters.set(key->string(), Foundation::Value(itemId));
    // The pending answer keeps the controller until it comes.
    m_storeViewController->loadProductWithParameters(
        std::move(parameters),
        [self = self<TambletStoreController>()](bool loaded, const Foundation::ErrorPtr&) {
            if (!loaded || !self->m_window) {
                self->release();
                return;
            }
            self->m_window->showWindow();
            self->presentViewController(self->m_storeViewController, true,
                                        [self] { self->m_keptAlive = self; });
        });
}

void TambletStoreController::productViewControllerDidFinish(
    const std::shared_ptr<StoreKit::StoreProductViewController>&)
{
    dismissViewControllerAnimated(true, [self = self<TambletStoreController>()] {
        if (self->m_window)
            self->m_window->hideWindow();
        self->release();
        self->m_keptAlive.reset();
    });
}

void TambletStoreController::release()
{
    if (m_window)
        m_window->setRootViewController(nullptr);
    m_window.reset();
}
