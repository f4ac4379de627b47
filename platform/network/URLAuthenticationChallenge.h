// A server's (or proxy's) demand for credentials during a URL load: the protection space,
// the credential the system proposes (one from the URL or the credential storage on the
// first attempt, the one that just failed afterwards), how many attempts failed so far,
// the response that asked, and the sender that takes the answer. A URL connection passes a
// protocol's challenge on to its delegate as a copy with itself as the sender.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLAuthenticationChallengeSender.h"
#include "platform/network/URLCredential.h"
#include "platform/network/URLProtectionSpace.h"
#include "platform/network/URLResponse.h"

#include <memory>
#include <optional>

namespace Foundation {

class URLAuthenticationChallenge : public Named<URLAuthenticationChallenge, "NSURLAuthenticationChallenge"> {
public:
    URLAuthenticationChallenge(URLProtectionSpace protectionSpace,
                               std::optional<URLCredential> proposedCredential, int previousFailureCount,
                               URLResponsePtr failureResponse, ErrorPtr error,
                               std::shared_ptr<URLAuthenticationChallengeSender> sender);
    // The same challenge answered by another sender.
    URLAuthenticationChallenge(const URLAuthenticationChallenge& challenge,
                               std::shared_ptr<URLAuthenticationChallengeSender> sender);

    const URLProtectionSpace& protectionSpace() const { return m_protectionSpace; }
    const std::optional<URLCredential>& proposedCredential() const { return m_proposedCredential; }
    int previousFailureCount() const { return m_previousFailureCount; }
    const URLResponsePtr& failureResponse() const { return m_failureResponse; }
    const ErrorPtr& error() const { return m_error; }
    const std::shared_ptr<URLAuthenticationChallengeSender>& sender() const { return m_sender; }

private:
    URLProtectionSpace m_protectionSpace;
    std::optional<URLCredential> m_proposedCredential;
    int m_previousFailureCount;
    URLResponsePtr m_failureResponse;
    ErrorPtr m_error;
    std::shared_ptr<URLAuthenticationChallengeSender> m_sender;
};

using URLAuthenticationChallengePtr = std::shared_ptr<URLAuthenticationChallenge>;

} // namespace Foundation
