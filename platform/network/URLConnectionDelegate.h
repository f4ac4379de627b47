// What a URL connection tells the object that asked for the load, on the connection's run
// loop (or its delegate queue), every method optional:
//   willSendRequest     before every request goes out, the first one too (no redirect
//                       response then); answer the request (changed or not), or null: for
//                       a redirect the 3xx answer is then delivered as the response, for the
//                       first request nothing is loaded at all;
//   didReceiveResponse  once per response (again after a redirect that was followed);
//   didReceiveData      body pieces in order (decoded when the server compressed them);
//   didSendBodyData     upload progress: this piece, the total so far and the expected total
//                       (-1 when unknown);
//   willCacheResponse   before a cacheable answer is stored: answer it (or another) to
//                       store, null to keep nothing;
//   didFinishLoading / didFailWithError   exactly one of them ends the load, unless the
//                       connection was cancelled (then nothing more is said);
//   needNewBodyStream   the body stream must be sent again (a redirect that keeps the
//                       method): a fresh stream, or null to fail;
//   canAuthenticateAgainstProtectionSpace / didReceiveAuthenticationChallenge /
//   didCancelAuthenticationChallenge   credentials asked for; the answer goes to the
//                       challenge's sender. Without an answer of the delegate's own, the
//                       proposed credential is tried once, then the 401 is delivered.
// The connection keeps its delegate alive until the load ends or is cancelled.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/network/CachedURLResponse.h"
#include "platform/network/URLAuthenticationChallenge.h"
#include "platform/network/URLProtectionSpace.h"
#include "platform/network/URLRequest.h"
#include "platform/network/URLResponse.h"

#include <cstdint>
#include <memory>

namespace Foundation {

class URLConnection;
using URLConnectionPtr = std::shared_ptr<URLConnection>;

class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;

    virtual URLRequestPtr willSendRequest(const URLConnectionPtr& connection, const URLRequestPtr& request,
                                          const URLResponsePtr& redirectResponse)
    {
        return request;
    }
    virtual void didReceiveResponse(const URLConnectionPtr& connection, const URLResponsePtr& response) {}
    virtual void didReceiveData(const URLConnectionPtr& connection, const Data& data) {}
    virtual void didSendBodyData(const URLConnectionPtr& connection, int64_t bytesWritten,
                                 int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite)
    {
    }
    virtual CachedURLResponsePtr willCacheResponse(const URLConnectionPtr& connection,
                                                   const CachedURLResponsePtr& cachedResponse)
    {
        return cachedResponse;
    }
    virtual void didFinishLoading(const URLConnectionPtr& connection) {}
    virtual void didFailWithError(const URLConnectionPtr& connection, const ErrorPtr& error) {}
    virtual std::shared_ptr<InputStream> needNewBodyStream(const URLConnectionPtr& connection,
                                                           const URLRequestPtr& request)
    {
        return nullptr;
    }
    virtual bool canAuthenticateAgainstProtectionSpace(const URLConnectionPtr& connection,
                                                       const URLProtectionSpace& protectionSpace)
    {
        return true;
    }
    // By default: the proposed credential when there is one with a password and nothing has
    // failed yet, else on without a credential.
    virtual void didReceiveAuthenticationChallenge(const URLConnectionPtr& connection,
                                                   const URLAuthenticationChallengePtr& challenge);
    virtual void didCancelAuthenticationChallenge(const URLConnectionPtr& connection,
                                                  const URLAuthenticationChallengePtr& challenge)
    {
    }

    // The answer a connection gives a challenge its delegate does not answer itself.
    static void performDefaultHandling(const URLAuthenticationChallengePtr& challenge);
};

} // namespace Foundation
