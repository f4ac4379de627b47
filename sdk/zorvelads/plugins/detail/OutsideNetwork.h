// What the network plug-ins share about the outside SDKs they drive: their classes found by
// name (kept once found, looked up again while missing), messages sent by selector, the
// fitting of a parent's size to a network's fixed sizes, and the banner frame centred in the
// parent.
#pragma once

#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/Messages.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class ZorvelAd;
class ZorvelAdDelegate;
namespace UIKit {
class View;
class ViewController;
} // namespace UIKit

namespace ZorvelPlugins {

// The class of that name, kept in `cache` once found; the found or not-found line (diagnostic).
std::shared_ptr<const Runtime::Class> lookUpClass(std::string_view name,
                                                  std::shared_ptr<const Runtime::Class>& cache,
                                                  std::string_view notFoundLine);
// The same, with the line "<name> not found. Please ensure <framework> is referenced and enabled.".
std::shared_ptr<const Runtime::Class> frameworkClass(std::string_view name,
                                                     std::shared_ptr<const Runtime::Class>& cache,
                                                     std::string_view framework);
// One made by the class's factory; nothing without a class.
std::shared_ptr<Foundation::Object> make(const std::shared_ptr<const Runtime::Class>& cls);
// Sends the message when the object answers it; its answer (nothing when not sent).
std::optional<Foundation::Value> send(const std::shared_ptr<Foundation::Object>& object,
                                      std::string_view selector, const Foundation::Array& arguments = {});
bool sendBool(const std::shared_ptr<Foundation::Object>& object, std::string_view selector,
              const Foundation::Array& arguments = {});

// One fixed size of a network: taken when the container is at least that wide and high.
struct SizeRow {
    int minWidth;
    int minHeight;
    CoreGraphics::Size size;
    const char* line; // diagnostic line on a match (none when null)
    int code = 0;     // the network's code of the size
};
struct SizeMatch {
    CoreGraphics::Size size;
    const SizeRow* row; // null when nothing matched or the container had no height
};
// The container truncated to whole numbers; a height of 0 passes through; the first row that
// fits wins; none gives 0 x 0 with the no-match line.
SizeMatch fitSize(CoreGraphics::Size container, std::span<const SizeRow> rows, const char* noMatchLine);
// The ad's size centred on both axes in the parent's size (origin 0, 0); no rounding.
CoreGraphics::Rect centredFrame(CoreGraphics::Size size, const std::shared_ptr<UIKit::View>& parentView);
// The error of the object argument (nothing when it is not one).
Foundation::ErrorPtr errorArgument(const Foundation::Array& arguments, size_t index);

// Flexible left, right, top and bottom margins.
inline constexpr int FlexibleMargins = 45;
// A rectangle sent as a message argument, boxed with the platform's CGRect encoding.
inline constexpr const char* RectEncoding = "{CGRect={CGPoint=dd}{CGSize=dd}}";
Foundation::Value boxedRect(const CoreGraphics::Rect& rect);
// Whether the argument is that very object.
bool isObject(const Foundation::Array& arguments, size_t index,
              const std::shared_ptr<Foundation::Object>& object);

// A network's failure: after its ad was shown the ad view closes it, before it is a render
// failure (reported).
void reportNetworkFailure(const std::shared_ptr<ZorvelAd>& container, bool adRendered,
                          const Foundation::ErrorPtr& error);
// Tells the application's ad delegate, with the container's space, when both exist.
void tellDelegate(const std::shared_ptr<ZorvelAd>& container,
                  const std::function<void(ZorvelAdDelegate& delegate, const std::string& space)>& message);
// Ad error 108 with the description.
Foundation::ErrorPtr networkError(const std::string& description);

// What a sized request starts with once its slot is claimed: the network's size for the
// parent (a height of 0 refuses, without a line), the application's credential and a view
// controller by the plug-ins' rule, each refused with its line when missing.
struct SizedRequest {
    CoreGraphics::Size size;
    std::string credential;
    std::shared_ptr<UIKit::ViewController> controller;
};
struct RequestLines {
    const char* noCredential;
    bool noCredentialAlways; // written whatever the debug switch
    const char* noController;
};
std::optional<SizedRequest> startSizedRequest(CoreGraphics::Size size,
                                              std::optional<std::string> (ZorvelAdDelegate::*credential)(),
                                              const std::shared_ptr<ZorvelAd>& container,
                                              const RequestLines& lines);
// A network whose banner and full-screen classes are used only while its request class is
// there too (looked up after them); each is kept once found, with the framework's not-found
// line while missing and a trace line per question.
class RequestedClasses {
public:
    RequestedClasses(const char* network, const char* banner, const char* interstitial, const char* request,
                     const char* framework)
        : m_network(network), m_names{banner, interstitial, request}, m_framework(framework)
    {
    }
    std::shared_ptr<const Runtime::Class> banner() { return withRequest(0, "getADBannerViewClass"); }
    std::shared_ptr<const Runtime::Class> interstitial()
    {
        return withRequest(1, "getADInterstitialViewClass");
    }
    std::shared_ptr<const Runtime::Class> request()
    {
        return frameworkClass(m_names[2], m_found[2], m_framework);
    }

private:
    std::shared_ptr<const Runtime::Class> withRequest(size_t index, std::string_view operation);

    const char* m_network;
    const char* m_names[3];
    const char* m_framework;
    std::shared_ptr<const Runtime::Class> m_found[3];
};
// A banner of the class chosen by size, or nothing (with the line written whatever the debug
// switch) when no class fits.
std::shared_ptr<UIKit::View> makeSizedBanner(const std::shared_ptr<const Runtime::Class>& cls);
// A network object that has an ad ready makes its container ready at once; else it loads.
void prepareOrLoad(bool ready, const std::shared_ptr<ZorvelAd>& container,
                   const std::shared_ptr<Foundation::Object>& object, std::string_view loadSelector,
                   const Foundation::Array& arguments = {});
// A tap that leaves the application: the click, the delegate told, the ad's trip out over.
void leaveApplication(const std::shared_ptr<ZorvelAd>& container);
// The network's objects stop calling back.
void detachDelegates(const std::shared_ptr<Foundation::Object>& banner,
                     const std::shared_ptr<Foundation::Object>& interstitial);

// Registers what outside objects send a plug-in P by selector: callbacks with the message's
// arguments and questions that answer a value.
template <class P> using Callback = void (P::*)(const Foundation::Array& arguments);
template <class P> using Question = Foundation::Value (P::*)(const Foundation::Array& arguments);
template <class P>
void registerCallbacks(std::initializer_list<std::pair<const char*, Callback<P>>> callbacks)
{
    for (const auto& entry : callbacks)
        Runtime::registerMethod(
            P::staticClassName(), entry.first,
            Runtime::methodOf<P>([callback = entry.second](P& plugin, const Foundation::Array& arguments) {
                (plugin.*callback)(arguments);
            }));
}
template <class P>
void registerQuestions(std::initializer_list<std::pair<const char*, Question<P>>> questions)
{
    for (const auto& entry : questions)
        Runtime::registerMethod(
            P::staticClassName(), entry.first,
            Runtime::methodOf<P>([question = entry.second](P& plugin, const Foundation::Array& arguments) {
                return (plugin.*question)(arguments);
            }));
}

} // namespace ZorvelPlugins
