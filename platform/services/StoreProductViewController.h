// The store sheet ("SKStoreProductViewController"): a screen that shows one product of the
// platform's store inside the application. Code finds it by name, as on a system without
// it: the class is absent until registerClasses (the shell at launch) or a test installs it.
// It records what it was asked to load, answers the load on a later turn of the main loop
// (successfully unless a test said otherwise), and tells its delegate when the user is done.
// There is no store here, so the sheet shows what a person needs of it: the product it was
// asked for ("Product <identifier>") under a bar with a "Done" button, whose tap tells the
// delegate; the delegate closes the sheet, as on the platform.
//
//     auto sheet = std::dynamic_pointer_cast<StoreKit::StoreProductViewController>(
//         Runtime::instantiate("SKStoreProductViewController"));
//     sheet->setDelegate(self);
//     sheet->loadProductWithParameters({{StoreKit::StoreProductParameterITunesItemIdentifier, 42}},
//                                      [](bool loaded, const Foundation::ErrorPtr& error) { ... });
//
// Main-thread objects.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/ViewController.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace UIKit {
class Label;
} // namespace UIKit

namespace StoreKit {

inline constexpr const char* StoreProductParameterITunesItemIdentifier = "id";
// The name code looks that constant up by (Runtime::constantNamed); it is there while the class is.
inline constexpr const char* StoreProductParameterITunesItemIdentifierName =
    "SKStoreProductParameterITunesItemIdentifier";

// Where the platform's store lives outside the sheet: the host of its web pages (a name under
// the reserved test domain that nothing here fetches: clients that resolve click links stop
// following redirects before it) and the schemes of its links.
struct StoreAddresses {
    const char* webHost;
    std::array<const char*, 2> schemes;
};
inline constexpr StoreAddresses Store{"store.test", {"itms", "itms-apps"}};

class StoreProductViewController;

class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(const std::shared_ptr<StoreProductViewController>& controller)
    {
    }
};

class StoreProductViewController
    : public Foundation::Named<StoreProductViewController, "SKStoreProductViewController",
                               UIKit::ViewController> {
public:
    using LoadCompletion = std::function<void(bool result, const Foundation::ErrorPtr& error)>;

    // Registers the class and its item parameter by name (found and made through the run time
    // from now on).
    static void registerClasses();
    // Makes it absent again.
    static void unregisterClasses();
    // What the next loads answer: success, or a failure with this error (the store's domain).
    static void setNextLoadFails(bool fails);

    std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Keeps the parameters and answers on a later turn of the main loop.
    void loadProductWithParameters(Foundation::Dictionary parameters, LoadCompletion completion);
    const std::optional<Foundation::Dictionary>& loadedParameters() const { return m_parameters; }
    // What the user's "Done" does: the delegate hears productViewControllerDidFinish.
    void finish();
    // How often a delegate has heard finish.
    int finishesTold() const { return m_finishesTold; }
    // What the sheet names: "Product <identifier>", or nothing before a product was asked for.
    std::string productTitle() const;

    void viewDidLoad() override;
    // The dump names the product it was asked for.
    void describe(Foundation::Dictionary& facts) const override;

    static constexpr const char* DoneTitle = "Done";
    static constexpr double BarHeight = 44;

private:
    std::weak_ptr<StoreProductViewControllerDelegate> m_delegate;
    std::optional<Foundation::Dictionary> m_parameters;
    int m_finishesTold = 0;
    // Names the product once it is known.
    std::shared_ptr<UIKit::Label> m_productLabel;
};

} // namespace StoreKit
