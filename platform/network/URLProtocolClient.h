// What a URL protocol reports to while it loads a request; the URL connection that chose
// the protocol implements it and turns the reports into its delegate's calls. A protocol
// reports, in order: a redirect (the connection asks its delegate and, when it follows,
// stops the protocol and loads the new request; when it does not, the protocol goes on and
// its later reports count), or a response, then its data piece by piece, then the end or a
// failure; or instead of all that, that the cached response it was given is still good.
// Authentication challenges go to the connection's delegate and come back to the sender
// the protocol put in the challenge.
//
// A protocol may report from any thread (one that relays an inner connection's events
// reports from that connection's queue): the connection takes the reports over to its own
// thread in the order they were made.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/network/CachedURLResponse.h"
#include "platform/network/URLAuthenticationChallenge.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"

namespace Foundation {

class URLProtocol;

class URLProtocolClient {
public:
    virtual ~URLProtocolClient() = default;

    virtual void wasRedirectedToRequest(URLProtocol& protocol, const URLRequestPtr& request,
                                        const URLResponsePtr& redirectResponse) = 0;
    virtual void cachedResponseIsValid(URLProtocol& protocol, const CachedURLResponsePtr& cachedResponse) = 0;
    virtual void didReceiveResponse(URLProtocol& protocol, const URLResponsePtr& response,
                                    URLCacheStoragePolicy policy) = 0;
    virtual void didLoadData(URLProtocol& protocol, const Data& data) = 0;
    virtual void didFinishLoading(URLProtocol& protocol) = 0;
    virtual void didFailWithError(URLProtocol& protocol, const ErrorPtr& error) = 0;
    virtual void didReceiveAuthenticationChallenge(URLProtocol& protocol,
                                                   const URLAuthenticationChallengePtr& challenge) = 0;
    virtual void didCancelAuthenticationChallenge(URLProtocol& protocol,
                                                  const URLAuthenticationChallengePtr& challenge) = 0;
};

} // namespace Foundation
