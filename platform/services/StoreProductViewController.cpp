#include "platform/services/StoreProductViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/View.h"

#include <atomic>

namespace StoreKit {

namespace {

std::atomic<bool> s_nextLoadFails{false};

} // namespace

void StoreProductViewController::registerClasses()
{
    Runtime::registerClass<StoreProductViewController>(
        {.factory = Runtime::factoryOf<StoreProductViewController>()});
    Runtime::registerConstant(StoreProductParameterITunesItemIdentifierName,
                              Foundation::Value(StoreProductParameterITunesItemIdentifier));
}

void StoreProductViewController::unregisterClasses()
{
    Runtime::unregisterClass(staticClassName());
    Runtime::unregisterConstant(StoreProductParameterITunesItemIdentifierName);
}

void StoreProductViewController::setNextLoadFails(bool fails)
{
    s_nextLoadFails = fails;
}

void StoreProductViewController::loadProductWithParameters(Foundation::Dictionary parameters,
                                                           LoadCompletion completion)
{
    m_parameters = std::move(parameters);
    if (!completion)
        return;
    const bool fails = s_nextLoadFails;
    // The store answers later, never inside the call.
    Dispatch::Queue::main().async([completion = std::move(completion), fails] {
        if (fails)
            completion(false, Foundation::Error::create("SKErrorDomain", 0));
        else
            completion(true, nullptr);
    });
}

void StoreProductViewController::finish()
{
    if (auto delegate = m_delegate.lock())
        delegate->productViewControllerDidFinish(self<StoreProductViewController>());
}

void StoreProductViewController::describe(Foundation::Dictionary& facts) const
{
    if (m_parameters)
        facts.set("product", (*m_parameters)[StoreProductParameterITunesItemIdentifier]);
}

void StoreProductViewController::viewDidLoad()
{
    view()->setBackgroundColor(UIKit::Color::whiteColor());
}

} // namespace StoreKit
