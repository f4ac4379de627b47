#include "sdk/zorvelads/plugins/detail/OutsideNetwork.h"

#include "platform/foundation/BoxedRecord.h"
#include "platform/foundation/Format.h"
#include "platform/runtime/Messages.h"
#include "platform/uikit/View.h"
#include "sdk/zorvelads/ZorvelAd.h"
#include "sdk/zorvelads/ZorvelAdDelegate.h"
#include "sdk/zorvelads/ZorvelAdError.h"
#include "sdk/zorvelads/ZorvelAds.h"
#include "sdk/zorvelads/plugins/ZorvelAdNetworkBasePlugin.h"
#include "sdk/zorvelads/plugins/detail/PluginLog.h"

#include <cmath>

namespace ZorvelPlugins {

std::shared_ptr<const Runtime::Class> lookUpClass(std::string_view name,
                                                  std::shared_ptr<const Runtime::Class>& cache,
                                                  std::string_view notFoundLine)
{
    if (cache)
        return cache;
    cache = Runtime::classNamed(name);
    if (cache)
        diagnostic("%@ found.", std::string(name));
    else
        diagnostic(notFoundLine);
    return cache;
}

std::shared_ptr<const Runtime::Class> frameworkClass(std::string_view name,
                                                     std::shared_ptr<const Runtime::Class>& cache,
                                                     std::string_view framework)
{
    if (cache)
        return cache;
    return lookUpClass(name, cache,
                       Foundation::format("%@ not found. Please ensure %@ is referenced and enabled.",
                                          std::string(name), std::string(framework)));
}

std::shared_ptr<Foundation::Object> make(const std::shared_ptr<const Runtime::Class>& cls)
{
    return cls ? cls->instantiate() : nullptr;
}

std::optional<Foundation::Value> send(const std::shared_ptr<Foundation::Object>& object,
                                      std::string_view selector, const Foundation::Array& arguments)
{
    if (!object)
        return std::nullopt;
    return Runtime::perform(*object, selector, arguments);
}

bool sendBool(const std::shared_ptr<Foundation::Object>& object, std::string_view selector,
              const Foundation::Array& arguments)
{
    std::optional<Foundation::Value> answer = send(object, selector, arguments);
    return answer && answer->boolValue();
}

SizeMatch fitSize(CoreGraphics::Size container, std::span<const SizeRow> rows, const char* noMatchLine)
{
    const CoreGraphics::Size whole{std::trunc(container.width), std::trunc(container.height)};
    if (whole.height == 0)
        return {whole, nullptr};
    for (const SizeRow& row : rows) {
        if (whole.width >= row.minWidth && whole.height >= row.minHeight) {
            if (row.line)
                diagnostic(row.line);
            return {row.size, &row};
        }
    }
    diagnostic(noMatchLine);
    return {{0, 0}, nullptr};
}

CoreGraphics::Rect centredFrame(CoreGraphics::Size size, const std::shared_ptr<UIKit::View>& parentView)
{
    const CoreGraphics::Size container = parentView ? parentView->frame().size : CoreGraphics::Size{};
    return {{(container.width - size.width) * 0.5, (container.height - size.height) * 0.5}, size};
}

Foundation::ErrorPtr errorArgument(const Foundation::Array& arguments, size_t index)
{
    return index < arguments.size() ? arguments[index].objectAs<Foundation::Error>() : nullptr;
}

Foundation::Value boxedRect(const CoreGraphics::Rect& rect)
{
    return Foundation::BoxedRecord::valueWith(rect, RectEncoding);
}

bool isObject(const Foundation::Array& arguments, size_t index,
              const std::shared_ptr<Foundation::Object>& object)
{
    return object && index < arguments.size() && arguments[index].isObject() &&
           arguments[index].object() == object;
}

void reportNetworkFailure(const std::shared_ptr<ZorvelAd>& container, bool adRendered,
                          const Foundation::ErrorPtr& error)
{
    if (!container)
        return;
    if (adRendered)
        container->processAdNetworkErrorAfterAdRendered();
    else
        container->processRenderFailure(error, true);
}

void tellDelegate(const std::shared_ptr<ZorvelAd>& container,
                  const std::function<void(ZorvelAdDelegate& delegate, const std::string& space)>& message)
{
    if (auto delegate = ZorvelAds::getAdDelegate(); delegate && container)
        message(*delegate, container->adSpace());
}

Foundation::ErrorPtr networkError(const std::string& description)
{
    return ZorvelAdError::adErrorWithCode(ZorvelAdError::AdNetworkFailed, description);
}

std::optional<SizedRequest> startSizedRequest(CoreGraphics::Size size,
                                              std::optional<std::string> (ZorvelAdDelegate::*credential)(),
                                              const std::shared_ptr<ZorvelAd>& container,
                                              const RequestLines& lines)
{
    if (size.height == 0)
        return std::nullopt;
    auto delegate = ZorvelAds::getAdDelegate();
    std::optional<std::string> given = delegate ? (delegate.get()->*credential)() : std::nullopt;
    if (!given) {
        if (lines.noCredentialAlways)
            always(lines.noCredential);
        else
            diagnostic(lines.noCredential);
        return std::nullopt;
    }
    auto controller = ZorvelAdNetworkBasePlugin::rootViewControllerFor(container);
    if (!controller) {
        diagnostic(lines.noController);
        return std::nullopt;
    }
    return SizedRequest{size, *given, controller};
}

std::shared_ptr<const Runtime::Class> RequestedClasses::withRequest(size_t index, std::string_view operation)
{
    trace(m_network, operation);
    auto found = frameworkClass(m_names[index], m_found[index], m_framework);
    return found && request() ? found : nullptr;
}

std::shared_ptr<UIKit::View> makeSizedBanner(const std::shared_ptr<const Runtime::Class>& cls)
{
    if (!cls) {
        always("Did not find an appropriate size ad for View");
        return nullptr;
    }
    return std::dynamic_pointer_cast<UIKit::View>(make(cls));
}

void prepareOrLoad(bool ready, const std::shared_ptr<ZorvelAd>& container,
                   const std::shared_ptr<Foundation::Object>& object, std::string_view loadSelector,
                   const Foundation::Array& arguments)
{
    if (ready) {
        if (container)
            container->prepareView();
        return;
    }
    send(object, loadSelector, arguments);
}

void leaveApplication(const std::shared_ptr<ZorvelAd>& container)
{
    if (!container)
        return;
    container->processClick();
    tellDelegate(container, [](ZorvelAdDelegate& delegate, const std::string& space) {
        delegate.spaceWillLeaveApplication(space);
    });
    container->externalAdDidClose();
}

void detachDelegates(const std::shared_ptr<Foundation::Object>& banner,
                     const std::shared_ptr<Foundation::Object>& interstitial)
{
    send(banner, "setDelegate:", {Foundation::Value()});
    send(interstitial, "setDelegate:", {Foundation::Value()});
}

} // namespace ZorvelPlugins
