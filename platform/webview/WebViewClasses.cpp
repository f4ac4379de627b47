#include "platform/webview/WebViewClasses.h"

#include "platform/runtime/Properties.h"
#include "platform/uikit/NibRegistration.h"
#include "platform/uikit/NibValue.h"
#include "platform/uikit/UIKitClasses.h"
#include "platform/webview/WebView.h"

#include <mutex>

namespace UIKit {

void registerWebViewClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerClasses();
        registerNibClass<WebView>();
        registerNibProperty<WebView>("scalesPageToFit", [](WebView& view, const Foundation::Value& value) {
            view.setScalesPageToFit(NibValue::boolean(value));
        });
        Runtime::registerOutlet(WebView::staticClassName(), "delegate",
                                Runtime::outletOf<WebView, WebViewDelegate>(
                                    [](WebView& view, std::shared_ptr<WebViewDelegate> delegate) {
                                        view.setDelegate(delegate);
                                    }));
    });
}

} // namespace UIKit
