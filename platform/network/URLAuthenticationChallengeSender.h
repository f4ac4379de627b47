// Who answers an authentication challenge: the URL connection for the challenges it hands
// its delegate, the loading URL protocol for the challenges it hands its client. The answer
// is one of: try this credential, go on without one (the 401 or 407 answer is then
// delivered as the response), or cancel (the load fails with -1012).
#pragma once

#include "platform/network/URLCredential.h"

#include <memory>

namespace Foundation {

class URLAuthenticationChallenge;

class URLAuthenticationChallengeSender {
public:
    virtual ~URLAuthenticationChallengeSender() = default;
    virtual void useCredential(const URLCredential& credential,
                               const std::shared_ptr<URLAuthenticationChallenge>& challenge) = 0;
    virtual void continueWithoutCredentialForAuthenticationChallenge(
        const std::shared_ptr<URLAuthenticationChallenge>& challenge) = 0;
    virtual void
    cancelAuthenticationChallenge(const std::shared_ptr<URLAuthenticationChallenge>& challenge) = 0;
};

} // namespace Foundation
