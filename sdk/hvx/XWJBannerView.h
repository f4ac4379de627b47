// The publisher edition's banner view: the server may choose its size among the allowed ones
// (validAdSizes; the adSizeDelegate is told), the page may send app events, and impressions
// may be left to the application (enableManualImpressions, then recordImpression).
#pragma once

#include "sdk/hvx/HVXBannerView.h"

class HVXAdSizeDelegate;
class HVXAppEventDelegate;

class XWJBannerView : public Foundation::Named<XWJBannerView, "XWJBannerView", HVXBannerView> {
public:
    using Named::Named;
    ~XWJBannerView() override;

    std::optional<Foundation::Array> validAdSizes() const override { return m_validAdSizes; }
    void setValidAdSizes(std::optional<Foundation::Array> sizes) { m_validAdSizes = std::move(sizes); }
    std::shared_ptr<HVXAdSizeDelegate> adSizeDelegate() const;
    void setAdSizeDelegate(std::weak_ptr<HVXAdSizeDelegate> delegate);
    std::shared_ptr<HVXAppEventDelegate> appEventDelegate() const;
    void setAppEventDelegate(std::weak_ptr<HVXAppEventDelegate> delegate);
    bool enableManualImpressions() const;
    void setEnableManualImpressions(bool enable);
    // Takes the size without reloading: the shown ad stays.
    void resize(HVXAdSize size);
    // Pings the manual impression URLs of the shown ad.
    void recordImpression();

private:
    std::optional<Foundation::Array> m_validAdSizes;
};
