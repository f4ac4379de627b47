#include "sdk/cadrelle/CdJavascriptBridge.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/String.h"
#include "platform/foundation/ThreadChecker.h"
#include "platform/network/HTTPURLResponse.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/SavedPhotosAlbum.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "sdk/cadrelle/CdJSON.h"
#include "sdk/cadrelle/CdJavascriptBridgeDelegate.h"
#include "sdk/cadrelle/CdLog.h"
#include "sdk/cadrelle/CdUtils.h"
#include "sdk/cadrelle/detail/CdPageRefusals.h"

#include <array>
#include <utility>

namespace {

using CdPageRefusals::takeUsersTouch;

constexpr std::array<std::string_view, 4> Prefixes = {"ormma://", "ormma-x://", "mraid://", "mraid-x://"};

// The pages' own escaping (escape()), and a value that holds a second "=" ends there.
UIKit::WebViewBridge::Form commandForm()
{
    UIKit::WebViewBridge::Form form;
    form.schemes = {"ormma", "ormma-x", "mraid", "mraid-x"};
    form.nameIn = UIKit::WebViewBridge::NameIn::Host;
    form.escapes = UIKit::WebViewBridge::Escapes::Script;
    form.secondEquals = UIKit::WebViewBridge::SecondEquals::EndsValue;
    return form;
}

const Foundation::Value* valueOf(const std::optional<Foundation::Dictionary>& parameters,
                                 std::string_view key)
{
    return parameters ? parameters->find(key) : nullptr;
}

void evaluate(UIKit::WebView& webView, const std::string& script)
{
    webView.stringByEvaluatingJavaScriptFromString(script);
}

// What the page asked for, in a refusal's log line: a page's text, so its start only.
std::string logged(std::string_view text)
{
    return std::string(text.substr(0, 80));
}

void showAlert(std::string title, std::string message, std::string cancel)
{
    auto alert = Foundation::Object::create<UIKit::AlertView>(
        std::move(title), std::move(message), std::weak_ptr<UIKit::AlertViewDelegate>(), std::move(cancel));
    alert->show();
}

} // namespace

CdJavascriptBridge::CdJavascriptBridge()
    : m_json(Foundation::Object::create<CdJSON>()), m_bridge("CdJavascriptBridge", commandForm())
{
}

CdJavascriptBridge::~CdJavascriptBridge() = default;

std::optional<CdJavascriptBridge::CommandURL> CdJavascriptBridge::readCommandURL(std::string_view text)
{
    std::string_view rest;
    bool found = false;
    for (std::string_view prefix : Prefixes)
        if (text.starts_with(prefix)) {
            rest = text.substr(prefix.size());
            found = true;
            break;
        }
    if (!found)
        return std::nullopt;
    const size_t question = rest.find('?');
    if (question == std::string_view::npos)
        return CommandURL{std::string(rest), std::nullopt};
    std::optional<Foundation::Dictionary> parameters =
        UIKit::WebViewBridge::readQuery(rest.substr(question + 1), commandForm());
    if (!parameters)
        return std::nullopt;
    return CommandURL{Foundation::lowercase(rest.substr(0, question)), std::move(parameters)};
}

CdJavascriptBridge::Taken CdJavascriptBridge::processURL(const Foundation::URLRequestPtr& request,
                                                         UIKit::WebView& webView)
{
    Foundation::checkMainThread();
    std::optional<Foundation::URL> url = request ? request->url() : std::nullopt;
    if (!url)
        return Taken::No;
    const std::string& text = url->absoluteString();
    if (m_bridge.isCommandURL(url)) {
        if (m_bridge.receive(webView, request).verdict == UIKit::WebViewBridge::Verdict::Dropped)
            return Taken::Dropped;
        std::optional<CommandURL> command = readCommandURL(text);
        if (!command)
            return Taken::Dropped;
        processCommand(command->command, command->parameters, webView);
        return Taken::Yes;
    }
    const std::string scheme = url->scheme().value_or("");
    if (scheme == "ios-log") {
        CdLog("Web console: %@", Foundation::replaceOccurrences(text, "%20", " "));
        return Taken::Yes;
    }
    if (scheme == "webcal") {
        // Handing a subscription to the system leaves the ad: only for the user who touched it.
        if (webView.consumeTransientActivation("opening the calendar subscription " + text))
            UIKit::Application::sharedApplication()->openURL(*url);
        CdLog("webcal: %@", text);
        return Taken::Yes;
    }
    return Taken::No;
}

bool CdJavascriptBridge::processCommand(const std::string& command,
                                        const std::optional<Foundation::Dictionary>& parameters,
                                        UIKit::WebView& webView)
{
    auto keep = webView.self<UIKit::WebView>();
    std::shared_ptr<CdJavascriptBridgeDelegate> delegate = bridgeDelegate();
    const std::string name = Foundation::lowercase(command);
    bool answer = false;
    if (command == "service") {
        answer = true;
    } else if (command == "expand") {
        std::optional<Foundation::URL> url;
        if (const Foundation::Value* value = valueOf(parameters, "url"); value && value->isString())
            url = Foundation::URL::fromString(value->stringValue());
        if (delegate)
            delegate->expandTo(url, boolFromDictionary(parameters, "shouldUseCustomClose", true), webView);
        answer = true;
    } else if (command == "close" || command == "show" || command == "hide") {
        if (delegate)
            (delegate.get()->*(command == "close"  ? &CdJavascriptBridgeDelegate::closeAd
                               : command == "show" ? &CdJavascriptBridgeDelegate::showAd
                                                   : &CdJavascriptBridgeDelegate::hideAd))(webView);
        answer = true;
    } else if (command == "resize") {
        if (delegate)
            delegate->resizeToWidth(floatFromDictionary(parameters, "w", 0),
                                    floatFromDictionary(parameters, "h", 0), webView);
        answer = true;
    } else if (command == "open" || command == "click") {
        std::string text = requiredStringFromDictionary(parameters, "url").value_or("");
        if (command == "open" && text.find("mailto") != std::string::npos)
            text = Foundation::addingPercentEscapes(text);
        std::optional<Foundation::URL> url = Foundation::URL::fromString(text);
        answer = true;
        if (url && delegate) {
            answer = takeUsersTouch(webView, "open",
                                    "opening " + logged(url->absoluteString()) + " in the in-app browser");
            if (answer)
                delegate->openBrowser(*url);
        }
    } else if (name == "changeorientation") {
        if (delegate)
            delegate->changeOrientation(boolFromDictionary(parameters, "allowOrientationChange", true),
                                        requiredStringFromDictionary(parameters, "forceOrientation", "none"));
        answer = true;
    } else if (name == "setscreensize") {
        CoreGraphics::Rect bounds = UIKit::Screen::mainScreen()->bounds();
        double width = bounds.width(), height = bounds.height();
        const UIKit::DeviceOrientation orientation = UIKit::Device::currentDevice()->orientation();
        if (orientation == UIKit::DeviceOrientationLandscapeLeft ||
            orientation == UIKit::DeviceOrientationLandscapeRight)
            std::swap(width, height);
        evaluate(webView,
                 Foundation::format("window.mraid.setScreenSize({ width: %f, height: %f });", width, height));
        answer = true;
    } else if (name == "setmraidmaxsize") {
        const CoreGraphics::Size size = AppDimensions::currentSize();
        evaluate(webView, Foundation::format("window.mraid.setMraidMaxSize({ width: %f, height: %f });",
                                             size.width, size.height));
        answer = true;
    } else if (name == "setcurrentposition" || name == "setmraiddefaultposition") {
        if (webView.superview()) {
            CoreGraphics::Rect rect;
            if (name == "setcurrentposition") {
                // Where the web view stands in its window: its own origin converted (converting
                // its frame's origin as if in its own coordinates would count the offset twice).
                rect = {webView.convertPointToView({0, 0}, webView.window()), webView.frame().size};
            } else if (delegate) {
                rect = delegate->defaultAdSize();
            }
            evaluate(webView,
                     Foundation::format(name == "setcurrentposition"
                                            ? "window.mraid.setCurrentPosition({x:%f, y:%f, width: "
                                              "%f, height: %f });"
                                            : "window.mraid.setMraidDefaultPosition({x:%f, y:%f, "
                                              "width: %f, height: %f });",
                                        rect.origin.x, rect.origin.y, rect.size.width, rect.size.height));
            answer = true;
        }
    } else if (name == "calendar") {
        if (CdUtils::iOSVersion() >= 4)
            answer = processCalendarEvent(requiredStringFromDictionary(parameters, "eventData"), webView);
    } else if (name == "mraidresize") {
        answer = processResizeCommand(parameters, webView);
    } else if (name == "playvideo") {
        std::optional<Foundation::URL> url =
            Foundation::URL::fromString(requiredStringFromDictionary(parameters, "url").value_or(""));
        if (url &&
            takeUsersTouch(webView, "playVideo", "playing " + logged(url->absoluteString()) + " full screen"))
            playVideo(*url, webView);
    } else if (name == "storepicture") {
        std::optional<std::string> uri = requiredStringFromDictionary(parameters, "uri");
        if (takeUsersTouch(webView, "storePicture",
                           "storing the picture " + logged(uri.value_or("")) + " in the album"))
            storePicture(uri);
    }
    acknowledge(command, webView);
    return answer;
}

void CdJavascriptBridge::acknowledge(const std::string& command, UIKit::WebView& webView)
{
    UIKit::WebViewBridge::answer(webView, "window.ormmaview.nativeCallComplete", {command});
    UIKit::WebViewBridge::answer(webView, "window.mraidbridge.nativeCallComplete", {command});
}

float CdJavascriptBridge::floatFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                              std::string_view key, float fallback)
{
    const Foundation::Value* value = valueOf(parameters, key);
    return value ? value->floatValue() : fallback;
}

bool CdJavascriptBridge::boolFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                            std::string_view key, bool fallback)
{
    const Foundation::Value* value = valueOf(parameters, key);
    return value ? value->boolValue() : fallback;
}

std::optional<std::string>
CdJavascriptBridge::requiredStringFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                                 std::string_view key)
{
    const Foundation::Value* value = valueOf(parameters, key);
    if (!value || value->isNull())
        return std::nullopt;
    std::string text = Foundation::trim(value->stringValue());
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string
CdJavascriptBridge::requiredStringFromDictionary(const std::optional<Foundation::Dictionary>& parameters,
                                                 std::string_view key, std::string_view fallback)
{
    return requiredStringFromDictionary(parameters, key).value_or(std::string(fallback));
}

std::optional<CdCalendarEventObject>
CdJavascriptBridge::calendarEventFromJSON(CdJSON& json, const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::optional<Foundation::Value> read = json.objectWithString(*text, nullptr);
    if (!read || !read->isDictionary())
        return std::nullopt;
    const Foundation::Dictionary& data = read->dictionary();
    CdCalendarEventObject event;
    auto copy = [&](std::string_view key, std::optional<std::string>& into) {
        if (const Foundation::Value* value = data.find(key); value && value->isString())
            into = value->stringValue();
    };
    copy("id", event.calid);
    copy("description", event.description);
    copy("location", event.location);
    copy("summary", event.summary);
    copy("start", event.start);
    copy("end", event.end);
    copy("status", event.status);
    copy("transparency", event.transparency);
    copy("recurrence", event.recurrence);
    copy("reminder", event.reminder);
    return event;
}

bool CdJavascriptBridge::processCalendarEvent(const std::optional<std::string>& json, UIKit::WebView& webView)
{
    std::optional<CdCalendarEventObject> event = calendarEventFromJSON(*m_json, json);
    auto delegate = bridgeDelegate();
    if (!event || !event->start || !event->description || !event->summary || !delegate)
        return true;
    // The confirmation the event leads to is a message box on the ad's behalf.
    if (!takeUsersTouch(webView, "createCalendarEvent",
                        "adding the calendar event " + logged(*event->description)))
        return false;
    delegate->addEventToCalenderForDate(*event);
    return true;
}

bool CdJavascriptBridge::processResizeCommand(const std::optional<Foundation::Dictionary>& parameters,
                                              UIKit::WebView& webView)
{
    auto delegate = bridgeDelegate();
    if (!delegate)
        return false;
    return delegate->mraidResizeToWidth(
        floatFromDictionary(parameters, "width", 0), floatFromDictionary(parameters, "height", 0),
        requiredStringFromDictionary(parameters, "customClosePos", "top-right"),
        floatFromDictionary(parameters, "offsetX", 0), floatFromDictionary(parameters, "offsetY", 0),
        boolFromDictionary(parameters, "allowOffscreen", true), webView);
}

void CdJavascriptBridge::playVideo(const Foundation::URL& url, UIKit::WebView& webView)
{
    if (auto delegate = bridgeDelegate())
        delegate->playVideo(url, webView);
}

// The picture is fetched in the background, never on the main thread, and only from the web:
// a page must not make the kit read a file of the device into the album.
void CdJavascriptBridge::storePicture(const std::optional<std::string>& uri)
{
    std::optional<Foundation::URL> url = Foundation::URL::fromString(uri.value_or(""));
    const std::string scheme = url ? Foundation::lowercase(url->scheme().value_or("")) : "";
    if (scheme != "http" && scheme != "https") {
        CdLog("storePicture refused %@: only web addresses are fetched", uri.value_or(""));
        imageDidFinishSaving(Foundation::Error::create(UIKit::AssetsLibraryErrorDomain,
                                                       UIKit::AssetsLibraryWriteInvalidDataError));
        return;
    }
    auto request = Foundation::MutableURLRequest::create(*url);
    request->setBodyLimit(PictureBodyLimit);
    request->setTotalTimeLimit(PictureTimeLimit);
    Foundation::URLConnection::sendAsynchronousRequest(
        request, nullptr,
        [](const Foundation::URLResponsePtr& response, const std::optional<Foundation::Data>& data,
           const Foundation::ErrorPtr& error) {
            auto http = std::dynamic_pointer_cast<Foundation::HTTPURLResponse>(response);
            std::shared_ptr<UIKit::Image> image;
            if (!error && data && http && http->statusCode() / 100 == 2)
                image = UIKit::Image::imageWithData(*data);
            if (!image) {
                imageDidFinishSaving(
                    error ? error
                          : Foundation::Error::create(UIKit::AssetsLibraryErrorDomain,
                                                      UIKit::AssetsLibraryWriteInvalidDataError));
                return;
            }
            UIKit::ImageWriteToSavedPhotosAlbum(
                image,
                [](const auto&, const Foundation::ErrorPtr& saveError) { imageDidFinishSaving(saveError); });
        });
}

void CdJavascriptBridge::imageDidFinishSaving(const Foundation::ErrorPtr& error)
{
    if (error)
        showAlert("Error", "Couldn't save file", "OK");
    else
        showAlert("Success", "The file was saved successfully", "OK");
}
