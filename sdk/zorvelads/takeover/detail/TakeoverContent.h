// What a full-screen controller takes of an ad view: the view it shows (the web view that
// carries the ad's frame, or the ad itself while it has none) and the frame now shown.
#pragma once

#include "platform/webview/WebView.h"
#include "sdk/zorvelads/ZorvelAd.h"

#include <memory>

namespace ZorvelTakeover {

inline std::shared_ptr<UIKit::View> contentViewOf(const std::shared_ptr<ZorvelAd>& ad)
{
    if (ad && ad->webView())
        return ad->webView();
    return ad;
}

inline std::shared_ptr<ZorvelAdFrame> currentFrameOf(const std::shared_ptr<ZorvelAd>& ad)
{
    return ad && ad->activeAdUnit() ? ad->activeAdUnit()->curAdFrame() : nullptr;
}

inline bool isVideo(const std::shared_ptr<ZorvelAdFrame>& frame)
{
    return frame && frame->binding() == 3;
}

} // namespace ZorvelTakeover
