#include "platform/network/URLConnectionDelegate.h"

namespace Foundation {

void URLConnectionDelegate::didReceiveAuthenticationChallenge(const URLConnectionPtr& connection,
                                                              const URLAuthenticationChallengePtr& challenge)
{
    performDefaultHandling(challenge);
}

void URLConnectionDelegate::performDefaultHandling(const URLAuthenticationChallengePtr& challenge)
{
    if (!challenge || !challenge->sender())
        return;
    const auto& proposed = challenge->proposedCredential();
    if (proposed && proposed->hasPassword() && challenge->previousFailureCount() == 0)
        challenge->sender()->useCredential(*proposed, challenge);
    else
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
}

} // namespace Foundation
