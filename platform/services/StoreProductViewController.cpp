#include "platform/services/StoreProductViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Constants.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/NavigationItem.h"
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
    if (m_productLabel)
        m_productLabel->setText(productTitle());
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
    if (auto delegate = m_delegate.lock()) {
        ++m_finishesTold;
        delegate->productViewControllerDidFinish(self<StoreProductViewController>());
    }
}

std::string StoreProductViewController::productTitle() const
{
    Foundation::Value product =
        m_parameters ? (*m_parameters)[StoreProductParameterITunesItemIdentifier] : Foundation::Value();
    return product.isNull() ? std::string() : "Product " + product.stringValue();
}

void StoreProductViewController::describe(Foundation::Dictionary& facts) const
{
    if (m_parameters)
        facts.set("product", (*m_parameters)[StoreProductParameterITunesItemIdentifier]);
}

void StoreProductViewController::viewDidLoad()
{
    auto root = view();
    root->setBackgroundColor(UIKit::Color::whiteColor());
    const double width = root->bounds().size.width;
    auto weak = weakSelf<StoreProductViewController>();
    auto item = std::make_shared<UIKit::NavigationItem>();
    item->setRightBarButtonItem(
        std::make_shared<UIKit::BarButtonItem>(UIKit::BarButtonSystemItem::Done, [weak](const auto&) {
            if (auto sheet = weak.lock())
                sheet->finish();
        }));
    auto bar = Foundation::Object::create<UIKit::NavigationBar>(CoreGraphics::Rect{0, 0, width, BarHeight});
    bar->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    bar->setItems({item});
    root->addSubview(bar);

    m_productLabel =
        Foundation::Object::create<UIKit::Label>(CoreGraphics::Rect{20, BarHeight + 40, width - 40, 30});
    m_productLabel->setAutoresizingMask(UIKit::ViewAutoresizingFlexibleWidth);
    m_productLabel->setFont(UIKit::Font::boldSystemFontOfSize(22));
    m_productLabel->setTextAlignment(UIKit::TextAlignment::Center);
    m_productLabel->setAdjustsFontSizeToFitWidth(true);
    m_productLabel->setText(productTitle());
    root->addSubview(m_productLabel);
}

} // namespace StoreKit
