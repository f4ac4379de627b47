// What the "mraid.js" interceptor costs every other request of the application, in the same
// run, sides taking turns: 10,000 loopback GETs (--loads=N) through the URL connection, one
// after the other, with the interceptor registered against the same loads with it unregistered.
// Prints
//   BENCH hvx_mraid_claim_idle ours=<s> unregistered=<s> ratio=<ours/unregistered> unit=s
//       registered, no ad request under way (the claim stops at its first check);
//   BENCH hvx_mraid_claim ours=<s> unregistered=<s> ratio=... unit=s
//       registered while an ad request is under way and an ad page is in the stash (each
//       request is looked at: its path, then, for "mraid.js" alone, its Referer).
// Goal for both: ratio <= 1.05.
#include "bench/common/BenchSupport.h"
#include "platform/foundation/Object.h"
#include "platform/network/MutableURLRequest.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLProtocol.h"
#include "sdk/hvx/bridge/HVXMRAIDInterceptor.h"
#include "sdk/hvx/bridge/HVXWebView.h"
#include "testing/HttpServer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Bench;

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "hvx_mraid_claim bench: %s\n", message.c_str());
    std::exit(1);
}

// Seconds for `loads` GETs of the URL, each carrying the ad page as its Referer.
double load(const std::string& url, const std::string& referer, int64_t loads)
{
    auto request = Foundation::MutableURLRequest::create(Foundation::URL::fromString(url));
    request->setValue(referer, "Referer");
    Foundation::URLRequestPtr fixed = request->copy();
    auto start = SteadyClock::now();
    for (int64_t i = 0; i < loads; ++i) {
        Foundation::URLResponsePtr response;
        Foundation::ErrorPtr error;
        auto body = Foundation::URLConnection::sendSynchronousRequest(fixed, &response, &error);
        if (!body || error)
            die("a load failed");
    }
    return seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    Arguments arguments(argc, argv);
    int runs = arguments.runs(3);
    int64_t loads = arguments.integer("loads", 10000, 1, "loopback loads per run");
    arguments.check();

    Testing::HttpServer server;
    server.on("GET", "/ping",
              [](const Testing::HttpRequest&, Testing::HttpResponse& w) { w.setBody("pong", "text/plain"); });
    if (!server.start())
        die("no loopback server");
    const std::string url = server.url("/ping");
    const std::string page = server.url("/creative/");

    HVXMRAIDInterceptor::initialize(); // registers the protocol, as the SDK's first use does
    auto protocol = HVXMRAIDInterceptor::protocolClass();
    auto unregistered = [&] {
        Foundation::URLProtocol::unregisterClass(protocol);
        double s = load(url, page, loads);
        Foundation::URLProtocol::registerClass(protocol);
        return s;
    };

    Comparison idle = compare(
        runs, [&] { return load(url, page, loads); }, unregistered);
    report({.name = "hvx_mraid_claim_idle", .baselineName = "unregistered", .unit = "s"}, idle);

    // An ad request under way, its page in the stash.
    auto web = Foundation::Object::create<HVXWebView>(CoreGraphics::Rect{0, 0, 320, 50});
    web->setURL(Foundation::URL::fromString(page));
    HVXMRAIDInterceptor::enableCanInitWithRequest();
    if (!HVXMRAIDInterceptor::canInitWithRequestIsEnabled())
        die("the interceptor is not looking at requests");
    Comparison busy = compare(
        runs, [&] { return load(url, page, loads); }, unregistered);
    report({.name = "hvx_mraid_claim", .baselineName = "unregistered", .unit = "s"}, busy);
    HVXMRAIDInterceptor::resetCanInitWithRequestCounter();
    return 0;
}
