// The store-promotion SDK's ad reply on any bytes, read as each kind of fetcher reads it: the
// platform's JSON facility, the ad object under the kind's key (the last of "banners"), and the
// model made from it, whose links are hrefs of the ad's own links and whose animation times are
// one value, the reply's or -1.
#include "fuzz/FuzzSupport.h"

#include "sdk/tamblet/TambletBannerAdFetcher.h"
#include "sdk/tamblet/TambletFullscreenAdFetcher.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(const TambletAdFetcher& fetcher, const Foundation::Data& body, const std::string& text)
{
    std::optional<Foundation::Value> ad = fetcher.adFromData(body);
    if (!ad)
        return;
    if (!ad->isDictionary() || !(*ad)["links"].isArray())
        Fuzz::fail("an ad object that is no object with links", text);
    std::shared_ptr<TambletAdModel> model = fetcher.modelFromAd(*ad);
    auto isHref = [&](const std::optional<std::string>& url) {
        if (!url)
            return true;
        for (const Foundation::Value& link : (*ad)["links"].array())
            if (link["href"].asString() && *link["href"].asString() == *url)
                return true;
        return false;
    };
    if (!isHref(model->clickUrlString) || !isHref(model->impressionUrlString) || !isHref(model->marketId))
        Fuzz::fail("a model link that is no href of the ad", text);
    bool sameTimes = model->showAnimationTime == model->closeAnimationTime ||
                     (std::isnan(model->showAnimationTime) && std::isnan(model->closeAnimationTime));
    if (!sameTimes)
        Fuzz::fail("show and close times that differ", text);
    model->copy();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    Foundation::Data body = Foundation::Data::fromString(text);
    check(TambletLinkAdFetcher(), body, text);
    check(TambletPopupAdFetcher(), body, text);
    check(TambletBannerAdFetcher(), body, text);
    check(TambletFullscreenAdFetcher(), body, text);
    return 0;
}
