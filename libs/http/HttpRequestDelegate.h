// What an HttpRequest tells the object that owns the exchange: that it started, that the
// response headers arrived, that it is about to follow a redirect, that body bytes arrived,
// that it finished or failed, and that it needs credentials. Every method is optional (the
// default body does what "not implemented" means) and every call arrives on the main
// thread. The request calls its delegate through the selectors it holds (see the
// `Http...Selector` types, whose defaults call these methods), then its blocks, then its
// queue, which is a delegate too.
//
// Where a request behaves differently when nobody implements a method, the method has an
// `implements...` companion: a request waits for `redirectToURL` only when its receiver
// implements the redirect question, hands the body away (instead of keeping it) only when
// its receiver takes the data, and waits for credentials only when someone can be asked.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>

class HttpRequest;

class HttpRequestDelegate {
public:
    virtual ~HttpRequestDelegate() = default;

    virtual void requestStarted(const std::shared_ptr<HttpRequest>& request) {}
    // A copy of the response header fields.
    virtual void requestDidReceiveResponseHeaders(const std::shared_ptr<HttpRequest>& request,
                                                  const Foundation::Dictionary& responseHeaders)
    {
    }
    // A receiver that implements this decides: the request waits until it is told where to
    // go with `HttpRequest::redirectToURL`.
    virtual bool implementsRequestWillRedirectToURL() const { return false; }
    virtual void requestWillRedirectToURL(const std::shared_ptr<HttpRequest>& request,
                                          const Foundation::URL& newURL)
    {
    }
    virtual void requestRedirected(const std::shared_ptr<HttpRequest>& request) {}
    // A receiver that implements this takes the body piece by piece; the request keeps none.
    virtual bool implementsRequestDidReceiveData() const { return false; }
    virtual void requestDidReceiveData(const std::shared_ptr<HttpRequest>& request,
                                       const Foundation::Data& data)
    {
    }
    virtual void requestFinished(const std::shared_ptr<HttpRequest>& request) {}
    virtual void requestFailed(const std::shared_ptr<HttpRequest>& request) {}
    virtual bool implementsAuthenticationNeededForRequest() const { return false; }
    virtual void authenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) {}
    virtual bool implementsProxyAuthenticationNeededForRequest() const { return false; }
    virtual void proxyAuthenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) {}
};

// The selectors a request sends to its delegate: the receiver and the request (plus the
// message's argument). An empty function sends nothing.
using HttpRequestSelector = std::function<void(HttpRequestDelegate&, const std::shared_ptr<HttpRequest>&)>;
using HttpHeadersSelector = std::function<void(HttpRequestDelegate&, const std::shared_ptr<HttpRequest>&,
                                               const Foundation::Dictionary&)>;
using HttpRedirectSelector =
    std::function<void(HttpRequestDelegate&, const std::shared_ptr<HttpRequest>&, const Foundation::URL&)>;
using HttpDataSelector =
    std::function<void(HttpRequestDelegate&, const std::shared_ptr<HttpRequest>&, const Foundation::Data&)>;
