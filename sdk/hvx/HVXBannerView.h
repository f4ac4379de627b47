// The banner view an application places: a view of one ad size whose slot (HVXSlot, kept in
// the private object table) fetches, shows and refreshes the ads. The ad placement uses it as
//     auto banner = HVXBannerView::initWithAdSize(kHVXAdSizeBanner);   // nothing for an invalid size
//     banner->setAdUnitID("pexora-phone-320x50");
//     banner->setDelegate(delegate);
//     banner->setRootViewController(controller);
//     banner->loadRequest(HVXRequest::request());
// and the idle plug-in makes one by class name ("HVXBannerView") and sends setFrame and
// loadRequest. Changing the frame's size changes the ad size and, once a request was made,
// reloads it; invalid sizes never reach the slot.
//
// Main-thread object.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"
#include "sdk/hvx/HVXAdSize.h"

#include <memory>
#include <optional>
#include <string>

class HVXBannerViewDelegate;
class HVXInAppPurchaseDelegate;
class HVXRequest;
class HVXSlot;
class HVXWebView;

class HVXBannerView : public Foundation::Named<HVXBannerView, "HVXBannerView", UIKit::View> {
public:
    static constexpr const char* InvalidSizeMessage = "Unable to set adSize property with %@. Please use one "
                                                      "of the standard ad sizes or create a custom ad "
                                                      "size using HVXAdSizeFromCGSize.";
    static constexpr const char* MissingRootViewControllerMessage =
        "Must set the rootViewController property of HVXBannerView before calling %@";

    // Made with Object::create (the slot is made in didCreate); no ad size until one is set.
    HVXBannerView();
    explicit HVXBannerView(const Rect& frame);
    ~HVXBannerView() override;

    // A view of the frame, whose size becomes the ad size.
    template <class T = HVXBannerView> static std::shared_ptr<T> initWithFrame(const Rect& frame)
    {
        auto view = Foundation::Object::create<T>(frame);
        view->setAdSize(HVXAdSizeFromCGSize(frame.size));
        return view;
    }
    // A view of that ad size at the origin (0, 0 without one); nothing, with the publisher-log
    // line, for an invalid size.
    template <class T = HVXBannerView>
    static std::shared_ptr<T> initWithAdSize(HVXAdSize size, std::optional<Point> origin = std::nullopt)
    {
        if (!checkAdSize(size))
            return nullptr;
        auto view = Foundation::Object::create<T>(Rect{});
        view->setAdSize(size);
        if (origin)
            view->setFrame(Rect{*origin, view->frame().size});
        return view;
    }

    const std::string& adUnitID() const;
    void setAdUnitID(const std::string& adUnitID);
    std::shared_ptr<HVXBannerViewDelegate> delegate() const;
    void setDelegate(std::weak_ptr<HVXBannerViewDelegate> delegate);
    std::shared_ptr<HVXInAppPurchaseDelegate> inAppPurchaseDelegate() const;
    void setInAppPurchaseDelegate(std::weak_ptr<HVXInAppPurchaseDelegate> delegate);
    std::shared_ptr<UIKit::ViewController> rootViewController() const;
    void setRootViewController(const std::shared_ptr<UIKit::ViewController>& controller);

    // The slot's ad type's size (all zero without one).
    HVXAdSize adSize() const;
    void setAdSize(HVXAdSize size);
    // setAdSize:andReload: — the view takes the size's frame; the slot changes its ad type.
    void setAdSize(HVXAdSize size, bool reload);
    Size intrinsicContentSize() const;

    void loadRequest(const std::shared_ptr<HVXRequest>& request);

    std::shared_ptr<HVXWebView> webView() const;
    bool hasAutoRefreshed() const;
    std::shared_ptr<UIKit::View> mediatedAdView() const;
    std::optional<std::string> adNetworkClassName() const;
    std::shared_ptr<HVXSlot> slot() const;
    // The boxed sizes (HVXAdSizeTypeEncoding) the server may choose from; only publisher
    // banners have them.
    virtual std::optional<Foundation::Array> validAdSizes() const { return std::nullopt; }

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    // Fully transparent at exactly 0, fully opaque otherwise.
    void setAlpha(double alpha) override;
    void awakeFromNib() override;

    // Whether a size may be set; logs the size message when not.
    static bool checkAdSize(HVXAdSize size);

protected:
    void didCreate() override;
    // Clear background, a new slot in the private object table.
    virtual void commonInitializer();
    void setSlot(const std::shared_ptr<HVXSlot>& slot);
};
