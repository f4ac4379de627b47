#include "sdk/hvx/bridge/detail/HVXWebAppGMSGHandler.h"

#include "platform/runtime/Messages.h"
#include "platform/uikit/ViewController.h"
#include "sdk/hvx/bridge/HVXNotification.h"
#include "sdk/hvx/bridge/HVXWebView.h"

HVXWebAppGMSGHandler::HVXWebAppGMSGHandler()
{
    addSelectorForGMSGActionName(
        "didReceiveCustomCloseNotification:", [this](const auto& a) { didReceiveCustomCloseNotification(a); },
        "customClose");
}

void HVXWebAppGMSGHandler::didReceiveCustomCloseNotification(const HVXGMSGArguments& arguments)
{
    auto controller = arguments.webView ? arguments.webView->viewController() : nullptr;
    if (!controller || !arguments.note)
        return;
    const Foundation::Value* flag = arguments.note->parameters().find("custom_close");
    bool useCustomClose = flag && flag->isString() && flag->stringValue() == "1";
    Runtime::perform(*controller, "setUseCustomClose:", Foundation::Array{Foundation::Value(useCustomClose)});
}
