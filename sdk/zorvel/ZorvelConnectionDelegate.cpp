#include "sdk/zorvel/ZorvelConnectionDelegate.h"

#include "platform/network/URLAuthenticationChallengeSender.h"
#include "platform/network/URLConnection.h"
#include "sdk/zorvel/ZorvelHTTPResponse.h"
#include "sdk/zorvel/ZorvelHttpAsyncTask.h"
#include "sdk/zorvel/ZorvelHttpAsyncTaskDelegate.h"
#include "sdk/zorvel/ZorvelUtil.h"

ZorvelConnectionDelegate::ZorvelConnectionDelegate(std::shared_ptr<ZorvelHttpAsyncTaskDelegate> taskDelegate,
                                                   std::shared_ptr<ZorvelHttpAsyncTask> taskParent)
    : m_taskDelegate(std::move(taskDelegate)), m_task(std::move(taskParent))
{
}

std::shared_ptr<ZorvelHTTPResponse> ZorvelConnectionDelegate::constructResponse() const
{
    return std::make_shared<ZorvelHTTPResponse>(m_response, m_body, m_error);
}

void ZorvelConnectionDelegate::finish(Outcome outcome)
{
    m_done = true;
    // Once told, the delegate and the task are let go: the task no longer waits on its load.
    auto delegate = std::move(m_taskDelegate);
    auto task = std::move(m_task);
    if (!delegate)
        return;
    auto response = constructResponse();
    switch (outcome) {
    case Outcome::Failed:
        delegate->requestDidFail(task, response);
        break;
    case Outcome::Cancelled:
        delegate->requestDidCancel(task, response);
        break;
    case Outcome::Answered:
        delegate->requestSuccessful(task, response);
        break;
    }
}

void ZorvelConnectionDelegate::connectionCanceled()
{
    finish(Outcome::Cancelled);
}

Foundation::URLRequestPtr ZorvelConnectionDelegate::willSendRequest(const Foundation::URLConnectionPtr&,
                                                                    const Foundation::URLRequestPtr& request,
                                                                    const Foundation::URLResponsePtr&)
{
    return request;
}

void ZorvelConnectionDelegate::didReceiveResponse(const Foundation::URLConnectionPtr&,
                                                  const Foundation::URLResponsePtr& response)
{
    ZorvelUtil::debugLog("Zorvel: HTTP connection delegate received response[%@]", response);
    m_response = response;
}

void ZorvelConnectionDelegate::didReceiveData(const Foundation::URLConnectionPtr&,
                                              const Foundation::Data& data)
{
    m_body.append(data);
}

Foundation::CachedURLResponsePtr
ZorvelConnectionDelegate::willCacheResponse(const Foundation::URLConnectionPtr&,
                                            const Foundation::CachedURLResponsePtr&)
{
    return nullptr;
}

void ZorvelConnectionDelegate::didFinishLoading(const Foundation::URLConnectionPtr&)
{
    finish(Outcome::Answered);
}

void ZorvelConnectionDelegate::didFailWithError(const Foundation::URLConnectionPtr&,
                                                const Foundation::ErrorPtr& error)
{
    m_error = error;
    finish(Outcome::Failed);
}

void ZorvelConnectionDelegate::didReceiveAuthenticationChallenge(
    const Foundation::URLConnectionPtr&, const Foundation::URLAuthenticationChallengePtr& challenge)
{
    if (!challenge || !challenge->sender())
        return;
    if (challenge->proposedCredential())
        challenge->sender()->useCredential(*challenge->proposedCredential(), challenge);
    else
        challenge->sender()->continueWithoutCredentialForAuthenticationChallenge(challenge);
}

void ZorvelConnectionDelegate::didCancelAuthenticationChallenge(
    const Foundation::URLConnectionPtr&, const Foundation::URLAuthenticationChallengePtr&)
{
    finish(Outcome::Failed);
}
