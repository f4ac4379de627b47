#include "platform/network/URLAuthenticationChallenge.h"

namespace Foundation {

URLAuthenticationChallenge::URLAuthenticationChallenge(
    URLProtectionSpace protectionSpace, std::optional<URLCredential> proposedCredential,
    int previousFailureCount, URLResponsePtr failureResponse, ErrorPtr error,
    std::shared_ptr<URLAuthenticationChallengeSender> sender)
    : m_protectionSpace(std::move(protectionSpace)), m_proposedCredential(std::move(proposedCredential)),
      m_previousFailureCount(previousFailureCount), m_failureResponse(std::move(failureResponse)),
      m_error(std::move(error)), m_sender(std::move(sender))
{
}

URLAuthenticationChallenge::URLAuthenticationChallenge(
    const URLAuthenticationChallenge& challenge, std::shared_ptr<URLAuthenticationChallengeSender> sender)
    : m_protectionSpace(challenge.m_protectionSpace), m_proposedCredential(challenge.m_proposedCredential),
      m_previousFailureCount(challenge.m_previousFailureCount),
      m_failureResponse(challenge.m_failureResponse), m_error(challenge.m_error), m_sender(std::move(sender))
{
}

} // namespace Foundation
