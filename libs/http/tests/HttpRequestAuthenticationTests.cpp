// Answering 401 and 407 challenges: the delegate, the block and the session store, Digest,
// NTLM, refused credentials, schemes that cannot be answered, the credential storage, the
// proxy flow through a forward proxy, and the login sheet's logic.
#include "libs/http/HttpAuthenticationDialog.h"
#include "libs/http/HttpRequest.h"
#include "libs/http/tests/HttpRequestTestSupport.h"
#include "platform/network/HTTPAuthentication.h"
#include "platform/network/URLCredentialStorage.h"
#include "testing/BasicAuth.h"
#include "testing/DigestAuth.h"
#include "testing/ForwardProxy.h"
#include "testing/HttpServer.h"
#include "testing/LogCapture.h"
#include "testing/NtlmAuth.h"

#include <gtest/gtest.h>

using namespace Foundation;
using namespace HttpRequestTesting;
using Testing::HttpResponse;
using Testing::HttpServer;
using ServerRequest = Testing::HttpRequest;

namespace {

const std::string kBasicSecret = Testing::BasicAuth::credentials("user", "secret");

// A delegate that answers the credential questions with the given pairs in turn, and cancels
// once it has none left (or never answers when told to keep quiet).
struct Answerer : Recorder {
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<std::pair<std::string, std::string>> proxyAnswers;
    int asked = 0;
    int proxyAsked = 0;
    bool silent = false;

    bool implementsAuthenticationNeededForRequest() const override { return true; }
    void authenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) override
    {
        note("authenticationNeeded");
        if (silent)
            return;
        if (size_t(asked) < answers.size()) {
            request->setUsername(answers[size_t(asked)].first);
            request->setPassword(answers[size_t(asked)].second);
            ++asked;
            request->retryUsingSuppliedCredentials();
        } else {
            ++asked;
            request->cancelAuthentication();
        }
    }
    bool implementsProxyAuthenticationNeededForRequest() const override { return true; }
    void proxyAuthenticationNeededForRequest(const std::shared_ptr<HttpRequest>& request) override
    {
        note("proxyAuthenticationNeeded");
        if (size_t(proxyAsked) < proxyAnswers.size()) {
            request->setProxyUsername(proxyAnswers[size_t(proxyAsked)].first);
            request->setProxyPassword(proxyAnswers[size_t(proxyAsked)].second);
            ++proxyAsked;
            request->retryUsingSuppliedCredentials();
        } else {
            ++proxyAsked;
            request->cancelAuthentication();
        }
    }
};

class HttpRequestAuthenticationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.on("GET", "/basic",
                  basic.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("welcome"); }));
        server.on("GET", "/digest",
                  digest.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("digested"); }));
        ASSERT_TRUE(server.start());
    }

    // Runs the request to its end (the delegate given, or a plain recorder).
    std::shared_ptr<HttpRequest> run(const std::shared_ptr<HttpRequest>& request,
                                     std::shared_ptr<Recorder> receiver = nullptr)
    {
        if (!receiver)
            receiver = std::make_shared<Recorder>();
        recorder = receiver;
        request->setDelegate(receiver);
        request->startAsynchronous();
        EXPECT_TRUE(runUntilDone(*receiver));
        return request;
    }

    std::shared_ptr<HttpRequest> make(const std::string& path)
    {
        return HttpRequest::requestWithURL(urlOf(server.url(path)));
    }

    Testing::LogCapture logs;
    Testing::BasicAuth basic{"kelmora", "user", "secret"};
    Testing::DigestAuth digest{"digest-realm", "user", "secret"};
    HttpServer server;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(HttpRequestAuthenticationTest, TheDelegateAnswersAndTheNextRequestSendsTheCredentialsAtOnce)
{
    auto answerer = std::make_shared<Answerer>();
    answerer->answers = {{"user", "secret"}};
    auto request = run(make("/basic"), answerer);
    EXPECT_EQ(answerer->finished, 1);
    EXPECT_EQ(request->responseString(), "welcome");
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_FALSE(answerer->offMainThread);
    EXPECT_EQ(request->authenticationScheme(), "Basic");
    EXPECT_EQ(request->authenticationRealm(), "kelmora");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].headers.has("Authorization"));
    EXPECT_EQ(requests[1].header("Authorization"), kBasicSecret);
    // Started twice: the challenge and the answer.
    EXPECT_EQ(std::count(answerer->events.begin(), answerer->events.end(), "started"), 2);

    auto store = HttpRequest::sessionCredentialsStore();
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store[0].url, urlOf(server.url("/basic")));
    EXPECT_EQ(store[0].authenticationRealm, "kelmora");

    server.clearRequests();
    auto next = run(make("/basic"));
    EXPECT_EQ(next->responseString(), "welcome");
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), kBasicSecret);

    // The password never reaches the log.
    for (const auto& line : logs.lines())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(HttpRequestAuthenticationTest, TheBlockAnswersWhenTheDelegateCannot)
{
    auto request = make("/basic");
    int asked = 0;
    std::weak_ptr<HttpRequest> weak = request;
    request->setAuthenticationNeededBlock([&asked, weak] {
        ++asked;
        auto r = weak.lock();
        r->setUsername("user");
        r->setPassword("secret");
        r->retryUsingSuppliedCredentials();
    });
    run(request);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(request->responseString(), "welcome");
}

TEST_F(HttpRequestAuthenticationTest, RefusedCredentialsAreForgottenAndAskedForAgain)
{
    auto answerer = std::make_shared<Answerer>();
    answerer->answers = {{"user", "wrong"}, {"user", "secret"}};
    auto request = run(make("/basic"), answerer);
    EXPECT_EQ(answerer->finished, 1);
    EXPECT_EQ(answerer->asked, 2);
    auto store = HttpRequest::sessionCredentialsStore();
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ((*store[0].credentials)[CFNetwork::HTTPAuthenticationPassword].stringValue(), "secret");

    // Cancelling the question fails the request.
    HttpRequest::clearSession();
    auto cancelling = std::make_shared<Answerer>();
    cancelling->answers = {{"user", "wrong"}};
    auto refused = run(make("/basic"), cancelling);
    EXPECT_EQ(cancelling->failed, 1);
    ASSERT_TRUE(refused->error());
    EXPECT_EQ(refused->error()->code(), HttpRequestAuthenticationNeededError);
    EXPECT_TRUE(HttpRequest::sessionCredentialsStore().empty());
}

TEST_F(HttpRequestAuthenticationTest, OwnCredentialsThatAreRefusedFailWithNobodyToAsk)
{
    auto request = make("/basic");
    request->setUsername("user");
    request->setPassword("wrong");
    run(request);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    EXPECT_EQ(request->error()->localizedDescription(), "Authentication needed");
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_TRUE(HttpRequest::sessionCredentialsStore().empty());

    // A synchronous request never asks anyone.
    auto answerer = std::make_shared<Answerer>();
    auto synchronous = make("/basic");
    synchronous->setDelegate(answerer);
    synchronous->startSynchronous();
    ASSERT_TRUE(synchronous->error());
    EXPECT_EQ(synchronous->error()->code(), HttpRequestAuthenticationNeededError);
    settle();
    EXPECT_EQ(answerer->asked, 0);
}

TEST_F(HttpRequestAuthenticationTest, DigestIsAnsweredAndItsNonceCountGoesOn)
{
    auto request = make("/digest");
    request->setUsername("user");
    request->setPassword("secret");
    run(request);
    EXPECT_EQ(request->responseString(), "digested") << digest.lastFailure();
    EXPECT_EQ(request->authenticationScheme(), "Digest");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[1].header("Authorization").starts_with("Digest username=\"user\""));
    EXPECT_NE(requests[1].header("Authorization").find("nc=00000001"), std::string::npos);

    // The next request answers at once with the kept object, its count one higher.
    server.clearRequests();
    auto next = run(make("/digest"));
    EXPECT_EQ(next->responseString(), "digested") << digest.lastFailure();
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].header("Authorization").find("nc=00000002"), std::string::npos);

    // A stale nonce is renewed without asking anyone.
    digest.expireNonces();
    server.clearRequests();
    auto renewed = run(make("/digest"));
    EXPECT_EQ(renewed->responseString(), "digested") << digest.lastFailure();
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpRequestAuthenticationTest, NTLMIsAnsweredOnOneConnectionWhateverTheMethod)
{
    Testing::NtlmAuth ntlm("KELMORA", "user", "secret");
    server.on("*", "/ntlm", ntlm.protect([](const ServerRequest& r, HttpResponse& w) {
        w.setBody(r.method + ":" + r.body);
    }));
    struct Case {
        std::string method;
        std::string user;
        std::optional<std::string> domain;
    };
    const Case cases[] = {{"GET", "KELMORA\\user", std::nullopt}, {"POST", "user", "KELMORA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        HttpRequest::clearSession();
        server.clearRequests();
        const std::string body = c.method == "POST" ? std::string(100000, 'b') : std::string();
        auto request = make("/ntlm");
        request->setUsername(c.user);
        request->setPassword("secret");
        request->setDomain(c.domain);
        if (!body.empty())
            request->appendPostData(Data::fromString(body));
        run(request);
        EXPECT_TRUE(request->responseString() == c.method + ":" + body) << ntlm.lastFailure();
        EXPECT_EQ(request->authenticationScheme(), "NTLM");
        ASSERT_TRUE(request->requestCredentials());
        EXPECT_EQ((*request->requestCredentials())[CFNetwork::HTTPAuthenticationUsername].stringValue(),
                  "user");
        EXPECT_EQ((*request->requestCredentials())[CFNetwork::HTTPAuthenticationAccountDomain].stringValue(),
                  "KELMORA");
        // The challenge, then negotiate and authenticate on one connection, the body each time.
        auto received = server.requests();
        ASSERT_EQ(received.size(), 3u);
        EXPECT_EQ(received[1].header("Authorization").substr(0, 5), "NTLM ");
        EXPECT_EQ(received[1].connectionId, received[2].connectionId);
        EXPECT_EQ(ntlm.authenticatedConnections().back(), received[2].connectionId);
        EXPECT_TRUE(received[2].body == body);

        // The session keeps the answer: the next request negotiates at once.
        server.clearRequests();
        auto next = run(make("/ntlm"));
        EXPECT_EQ(next->responseString(), "GET:") << ntlm.lastFailure();
        EXPECT_EQ(server.requestCount(), 2u);
    }
    for (const auto& line : logs.lines())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(HttpRequestAuthenticationTest, NTLMCredentialsAreTriedOnceAndThenFailWithCode3)
{
    Testing::NtlmAuth ntlm("KELMORA", "user", "secret");
    server.on("GET", "/ntlm", ntlm.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("in"); }));
    auto answerer = std::make_shared<Answerer>();
    answerer->answers = {{"KELMORA\\user", "wrong"}, {"KELMORA\\user", "secret"}};
    auto request = run(make("/ntlm"), answerer);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_EQ(request->authenticationRetryCount(), 2);
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(ntlm.lastFailure(), "a wrong NTLMv2 response");
}

TEST_F(HttpRequestAuthenticationTest, AProxyAsksForNTLMAndTheOriginNeverSeesIt)
{
    Testing::NtlmAuth proxyAuth("CORP", "proxyuser", "proxypass", true);
    Testing::ForwardProxy proxy([&](HttpServer::Handler inner) { return proxyAuth.protect(inner); });
    ASSERT_TRUE(proxy.start());
    server.on("POST", "/upload", [](const ServerRequest& r, HttpResponse& w) { w.setBody(r.body); });
    auto request = HttpRequest::requestWithURL(
        urlOf("http://catalogue.test:" + std::to_string(server.port()) + "/upload"));
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    request->setProxyUsername("CORP\\proxyuser");
    request->setProxyPassword("proxypass");
    request->appendPostData(Data::fromString("payload"));
    run(request);
    EXPECT_EQ(request->responseString(), "payload") << proxyAuth.lastFailure();
    EXPECT_EQ(request->proxyAuthenticationScheme(), "NTLM");
    auto atProxy = proxy.requests();
    ASSERT_EQ(atProxy.size(), 3u);
    EXPECT_EQ(atProxy[1].connectionId, atProxy[2].connectionId);
    EXPECT_EQ(atProxy[2].header("Proxy-Authorization").substr(0, 5), "NTLM ");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.lastRequest()->headers.has("Proxy-Authorization"));
}

TEST_F(HttpRequestAuthenticationTest, ChallengesThatCannotBeAnsweredFailWithoutSendingCredentials)
{
    const std::vector<std::string> challenges = {
        "Negotiate",
        "Digest realm=\"r\", nonce=\"abc\", algorithm=SHA-256",
        "Digest realm=\"r\", nonce=\"abc\", qop=\"auth-int\"",
        "Digest realm=\"r\", nonce=\"abc\", algorithm=MD5, qop=\"auth-conf\"",
    };
    for (const auto& challenge : challenges) {
        server.on("GET", "/odd", [challenge](const ServerRequest&, HttpResponse& w) {
            w.status = 401;
            w.headers.set("WWW-Authenticate", challenge);
        });
        server.clearRequests();
        auto answerer = std::make_shared<Answerer>();
        answerer->answers = {{"user", "secret"}};
        auto request = make("/odd");
        request->setUsername("DOMAIN\\user");
        request->setPassword("secret");
        run(request, answerer);
        ASSERT_TRUE(request->error()) << challenge;
        EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError) << challenge;
        EXPECT_EQ(answerer->asked, 0) << challenge;
        EXPECT_EQ(server.requestCount(), 1u) << challenge;
    }
}

TEST_F(HttpRequestAuthenticationTest, CredentialsGivenForOneOriginAreNotSentToAnotherAfterARedirect)
{
    HttpServer other;
    other.on("GET", "/basic",
             basic.protect([](const ServerRequest&, HttpResponse& w) { w.setBody("welcome"); }));
    ASSERT_TRUE(other.start());
    server.on("GET", "/away", [&](const ServerRequest&, HttpResponse& w) {
        w.redirect(302, other.url("/basic", "localhost"));
    });
    auto request = make("/away");
    request->setUsername("user");
    request->setPassword("secret");
    run(request);
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    for (const auto& received : other.requests())
        EXPECT_FALSE(received.headers.has("Authorization"));
}

TEST_F(HttpRequestAuthenticationTest, TheCredentialStorageIsReadOnlyWhenAskedFor)
{
    auto first = make("/basic");
    first->setUseKeychainPersistence(true);
    first->setUsername("user");
    first->setPassword("secret");
    run(first);
    ASSERT_EQ(recorder->finished, 1);
    auto saved = HttpRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "kelmora");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->user(), "user");
    EXPECT_EQ(saved->persistence(), URLCredentialPersistence::Permanent);

    HttpRequest::clearSession();
    auto ignoring = run(make("/basic"));
    ASSERT_TRUE(ignoring->error());
    EXPECT_EQ(ignoring->error()->code(), HttpRequestAuthenticationNeededError);

    // The realm is learnt from the challenge before the storage is asked.
    auto reading = make("/basic");
    reading->setUseKeychainPersistence(true);
    run(reading);
    EXPECT_EQ(reading->responseString(), "welcome");

    HttpRequest::removeCredentialsForHost("127.0.0.1", server.port(), "http", "kelmora");
    EXPECT_FALSE(HttpRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "kelmora"));
}

TEST_F(HttpRequestAuthenticationTest, ACancelEndsARequestThatWaitsForCredentials)
{
    auto answerer = std::make_shared<Answerer>();
    answerer->silent = true;
    auto request = make("/basic");
    request->setDelegate(answerer);
    request->startAsynchronous();
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return std::count(answerer->events.begin(), answerer->events.end(), "authenticationNeeded") > 0;
        },
        std::chrono::seconds(10)));
    request->cancel();
    ASSERT_TRUE(runUntilDone(*answerer));
    EXPECT_EQ(answerer->failed, 1);
    EXPECT_EQ(request->error()->code(), HttpRequestCancelledError);
    EXPECT_TRUE(request->isFinished());
}

TEST_F(HttpRequestAuthenticationTest, AProxyChallengeIsAnsweredAndTheProxyCredentialsOutliveTheSession)
{
    Testing::BasicAuth proxyAuth("gateway", "proxyuser", "proxypass", true);
    Testing::ForwardProxy proxy([&](HttpServer::Handler inner) { return proxyAuth.protect(inner); });
    ASSERT_TRUE(proxy.start());
    server.on("GET", "/open", [](const ServerRequest&, HttpResponse& w) { w.setBody("through"); });
    const std::string target = "http://catalogue.test:" + std::to_string(server.port()) + "/open";
    auto viaProxy = [&] {
        auto request = HttpRequest::requestWithURL(urlOf(target));
        request->setProxyHost("127.0.0.1");
        request->setProxyPort(proxy.port());
        return request;
    };

    auto answerer = std::make_shared<Answerer>();
    answerer->proxyAnswers = {{"proxyuser", "proxypass"}};
    auto request = run(viaProxy(), answerer);
    EXPECT_EQ(request->responseString(), "through");
    EXPECT_EQ(answerer->proxyAsked, 1);
    EXPECT_EQ(request->proxyAuthenticationScheme(), "Basic");
    EXPECT_EQ(request->proxyAuthenticationRealm(), "gateway");
    auto atProxy = proxy.requests();
    ASSERT_EQ(atProxy.size(), 2u);
    EXPECT_EQ(atProxy[0].target, target);
    EXPECT_EQ(atProxy[1].header("Proxy-Authorization"),
              Testing::BasicAuth::credentials("proxyuser", "proxypass"));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.lastRequest()->headers.has("Proxy-Authorization"));

    // clearSession keeps proxy credentials: the next request offers them at once.
    HttpRequest::clearSession();
    EXPECT_EQ(HttpRequest::sessionProxyCredentialsStore().size(), 1u);
    auto next = run(viaProxy());
    EXPECT_EQ(next->responseString(), "through");
    EXPECT_EQ(proxy.requests().size(), 3u);

    // Nobody to ask and no sheet on screen: the proxy challenge fails.
    HttpRequest::removeProxyAuthenticationCredentialsFromSessionStore(
        HttpRequest::sessionProxyCredentialsStore().at(0).credentials);
    auto unanswered = run(viaProxy());
    ASSERT_TRUE(unanswered->error());
    EXPECT_EQ(unanswered->error()->code(), HttpRequestAuthenticationNeededError);
}

// Puts sheets "on screen" by recording them; dismissing one makes it disappear at once.
struct RecordingPresenter : HttpAuthenticationDialog::Presenter {
    std::vector<std::shared_ptr<HttpAuthenticationDialog>> presented;
    int dismissed = 0;
    void present(const std::shared_ptr<HttpAuthenticationDialog>& dialog) override
    {
        presented.push_back(dialog);
    }
    void dismiss(const std::shared_ptr<HttpAuthenticationDialog>& dialog) override
    {
        ++dismissed;
        dialog->viewDidDisappear(true);
    }
};

TEST_F(HttpRequestAuthenticationTest, OneLoginSheetAnswersEveryRequestWaitingForTheSameCredentials)
{
    auto presenter = std::make_shared<RecordingPresenter>();
    HttpAuthenticationDialog::setPresenter(presenter);
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 2; ++i) {
        auto request = make("/basic");
        request->setShouldPresentAuthenticationDialog(true);
        recorders.push_back(std::make_shared<Recorder>());
        request->setDelegate(recorders.back());
        request->startAsynchronous();
        requests.push_back(request);
    }
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return presenter->presented.size() == 1 &&
                   HttpAuthenticationDialog::requestsWaitingForDialog().size() == 1;
        },
        std::chrono::seconds(10)));

    auto dialog = presenter->presented[0];
    EXPECT_EQ(dialog->type(), HttpAuthenticationDialog::ServerAuthentication);
    EXPECT_EQ(dialog->title(), "127.0.0.1");
    EXPECT_EQ(dialog->prompt(true), "Login to this secure server.");
    EXPECT_EQ(dialog->prompt(false), "");
    EXPECT_EQ(dialog->numberOfSections(), 1);
    EXPECT_EQ(dialog->titleForHeaderInSection(0), "kelmora");
    EXPECT_EQ(dialog->titleForFooterInSection(0), "Password will be sent in the clear.");
    EXPECT_EQ(dialog->passwordField().placeholder, "Password");
    EXPECT_TRUE(dialog->passwordField().secureTextEntry);
    EXPECT_EQ(dialog->requestsRequiringTheseCredentials().size(), 2u);

    dialog->usernameField().text = "user";
    dialog->passwordField().text = "secret";
    dialog->loginWithCredentialsFromDialog();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorders[0]->done() && recorders[1]->done(); },
                                         std::chrono::seconds(10)));
    for (const auto& request : requests)
        EXPECT_EQ(request->responseString(), "welcome");
    settle();
    EXPECT_EQ(presenter->presented.size(), 1u);
    EXPECT_EQ(presenter->dismissed, 1);
    EXPECT_FALSE(HttpAuthenticationDialog::dialogOnScreen());
    HttpAuthenticationDialog::setPresenter(nullptr);
}

TEST_F(HttpRequestAuthenticationTest, TheSheetsCancelFailsTheRequest)
{
    auto presenter = std::make_shared<RecordingPresenter>();
    HttpAuthenticationDialog::setPresenter(presenter);
    auto request = make("/basic");
    request->setShouldPresentAuthenticationDialog(true);
    auto receiver = std::make_shared<Recorder>();
    request->setDelegate(receiver);
    request->startAsynchronous();
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return !presenter->presented.empty(); }, std::chrono::seconds(10)));
    presenter->presented[0]->cancelAuthenticationFromDialog();
    ASSERT_TRUE(runUntilDone(*receiver));
    EXPECT_EQ(request->error()->code(), HttpRequestAuthenticationNeededError);
    HttpAuthenticationDialog::setPresenter(nullptr);
}

} // namespace
