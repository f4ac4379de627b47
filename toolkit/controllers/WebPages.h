// What the web page screens of both families share.
//
// clearWebState: the clean web state every web page screen starts from, with no URL answer
// cached anywhere in the process and no cookie left from earlier requests. It empties the
// shared URL cache, puts a cache that keeps nothing (zero memory and disk capacity) in its
// place and deletes the shared cookie storage's cookies one by one. The change is global and
// stays: later requests of every kind find nothing cached and store nothing.
//
// loadAddress: a request for the address text, loaded into the web view (nothing without one).
//
// reportProblemAddress: the problem-report page of a show on the maker's fixed server (both show
// pages open it): "<fixed server>/api/kelmora/report_problem/?type=<type>&id=<id>&version=<the
// bundle's CFBundleVersion>"; the tablet names the show's type ("tv" or "movie"), the phone
// always "tv".
//
// loadFailed: what a screen does when its web view reports a failed load. Once nothing is
// loading any more the spinner stops, and a page that could not be had (no connection, a
// refused certificate, a bad answer) is told to the user with the application's network-error
// alert, the one the server requests show. A load that was only replaced or stopped (cancelled,
// or interrupted because the answer is not a page to show) is no failure to tell.
//
//     void ReportProblemViewController_iPhone::viewDidLoad() { ...; WebPages::clearWebState(); ... }
//
// clearWebState runs on any thread (the cache and the cookie storage guard themselves); the
// screens call both on the main thread.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/webview/WebView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace WebPages {

void clearWebState();
void loadAddress(const std::shared_ptr<UIKit::WebView>& webView, const std::string& address);
std::string reportProblemAddress(std::string_view type, int32_t showId);
void loadFailed(const UIKit::WebView& webView, const std::shared_ptr<UIKit::ActivityIndicatorView>& spinner,
                const Foundation::ErrorPtr& error);

} // namespace WebPages
