// What an ad page may ask of the device through its bridge: a calendar event and video.
#include "sdk/cadrelle/CdAdView.h"

#include "sdk/cadrelle/CdAdViewController.h"

void CdAdView::addEventToCalenderForDate(const CdCalendarEventObject& event) {}

void CdAdView::playVideo(const Foundation::URL& url) {}

void CdAdView::playVideo(const Foundation::URL& url, UIKit::WebView& webView) {}
