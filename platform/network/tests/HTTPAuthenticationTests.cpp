#include "platform/network/HTTPAuthentication.h"

#include "platform/network/detail/NTLM.h"
#include "platform/system/Crypto.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using CFNetwork::HTTPAuthentication;
using CFNetwork::HTTPMessage;
using Foundation::URL;

namespace {

std::shared_ptr<HTTPMessage> challenge(int status, const char* field, const char* value)
{
    auto response =
        HTTPMessage::createResponse(status, status == 407 ? "Proxy Authentication Required" : "Unauthorized");
    if (value)
        response->setHeaderFieldValue(field, std::string(value));
    return response;
}

std::shared_ptr<HTTPMessage> get(const char* url)
{
    return HTTPMessage::createRequest("GET", *URL::fromString(url));
}

constexpr const char* RFC2617Challenge = "Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                         "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                         "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";

struct ChallengeCase {
    const char* header;
    const char* method;
    std::optional<std::string> realm;
    bool valid;
};

TEST(HTTPAuthenticationTest, ChoosesTheSchemeFromTheChallenges)
{
    const ChallengeCase cases[] = {
        {"Basic realm=\"WallyWorld\"", "Basic", "WallyWorld", true},
        {"basic realm=plain", "Basic", "plain", true},
        {"Negotiate, NTLM, Basic realm=\"fallback\"", "NTLM", std::nullopt, true},
        {"Negotiate, Basic realm=\"fallback\"", "Basic", "fallback", true},
        {"Basic realm=\"b\", Digest realm=\"d\", nonce=\"n\", ntlm", "NTLM", std::nullopt, true},
        {"Basic realm=\"b\", Digest realm=\"d, with comma\", nonce=\"n\", qop=\"auth,auth-int\"", "Digest",
         "d, with comma", true},
        {"Digest realm=\"r\", nonce=\"n\", algorithm=SHA-256, Basic realm=\"b\"", "Basic", "b", true},
        {"Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", "Digest", "r", false},
        {"NTLM", "NTLM", std::nullopt, true},
        {"Negotiate YIIabc==", "Negotiate", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto authentication =
            HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", c.header));
        ASSERT_TRUE(authentication);
        EXPECT_EQ(authentication->method(), c.method);
        EXPECT_EQ(authentication->realm(), c.realm);
        EXPECT_EQ(authentication->isValid(), c.valid);
        if (!c.valid) {
            ASSERT_TRUE(authentication->validityError());
            EXPECT_EQ(authentication->validityError()->domain(), CFNetwork::StreamErrorDomainHTTP);
            EXPECT_EQ(authentication->validityError()->code(),
                      CFNetwork::StreamErrorHTTPAuthenticationTypeUnsupported);
        }
    }

    auto ntlm = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "NTLM"));
    EXPECT_TRUE(ntlm->requiresAccountDomain());
    EXPECT_TRUE(ntlm->requiresOrderedRequests());
    EXPECT_TRUE(ntlm->requiresUserNameAndPassword());
    auto basic = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=x"));
    EXPECT_FALSE(basic->requiresAccountDomain());
    EXPECT_TRUE(basic->requiresUserNameAndPassword());
    EXPECT_FALSE(basic->requiresOrderedRequests());

    EXPECT_FALSE(
        HTTPAuthentication::createFromResponse(*challenge(200, "WWW-Authenticate", "Basic realm=x")));
    EXPECT_FALSE(HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", nullptr)));
    // A proxy challenge is read from its own field.
    EXPECT_FALSE(
        HTTPAuthentication::createFromResponse(*challenge(407, "WWW-Authenticate", "Basic realm=x")));
}

TEST(HTTPAuthenticationTest, BasicSetsTheServerOrProxyField)
{
    auto server =
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=x"));
    auto request = get("http://example.com/private");
    ASSERT_TRUE(server->applyCredentials(*request, {"Aladdin", "open sesame", std::nullopt}));
    EXPECT_EQ(request->headerFieldValue("Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

    auto proxy =
        HTTPAuthentication::createFromResponse(*challenge(407, "Proxy-Authenticate", "Basic realm=p"));
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->isProxy());
    auto proxied = get("http://example.com/");
    Foundation::Dictionary credentials{{CFNetwork::HTTPAuthenticationUsername, "юзер"},
                                       {CFNetwork::HTTPAuthenticationPassword, "pw"}};
    ASSERT_TRUE(proxy->applyCredentials(*proxied, credentials));
    EXPECT_EQ(proxied->headerFieldValue("Proxy-Authorization"), "Basic 0Y7Qt9C10YA6cHc=");
    EXPECT_FALSE(proxied->headerFieldValue("Authorization"));

    Foundation::ErrorPtr error;
    EXPECT_FALSE(proxy->applyCredentials(
        *proxied, Foundation::Dictionary{{CFNetwork::HTTPAuthenticationUsername, "u"}}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), CFNetwork::StreamErrorHTTPAuthenticationBadPassword);
}

TEST(HTTPAuthenticationTest, DigestMatchesTheRFC2617ExampleAndCountsNonces)
{
    auto authentication =
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", RFC2617Challenge));
    ASSERT_TRUE(authentication && authentication->isValid());
    authentication->setClientNonceForTesting("0a4f113b");
    auto request = get("http://www.nowhere.org/dir/index.html");
    ASSERT_TRUE(authentication->applyCredentials(*request, {"Mufasa", "Circle Of Life", std::nullopt}));
    EXPECT_EQ(request->headerFieldValue("Authorization"),
              "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
              "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", qop=auth, nc=00000001, "
              "cnonce=\"0a4f113b\", response=\"6629fae49393a05397450978507c4ef1\", "
              "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"");

    auto second = get("http://www.nowhere.org/dir/index.html");
    ASSERT_TRUE(authentication->applyCredentials(*second, {"Mufasa", "Circle Of Life", std::nullopt}));
    std::string field = *second->headerFieldValue("Authorization");
    EXPECT_NE(field.find("nc=00000002"), std::string::npos) << field;
    EXPECT_NE(field.find("response=\"15b6bb427e3fecd23a43cb702ce447d5\""), std::string::npos) << field;

    // Without the hook every application draws a new client nonce.
    auto fresh =
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", RFC2617Challenge));
    auto a = get("http://www.nowhere.org/"), b = get("http://www.nowhere.org/");
    fresh->applyCredentials(*a, {"u", "p", std::nullopt});
    fresh->applyCredentials(*b, {"u", "p", std::nullopt});
    auto cnonce = [](const HTTPMessage& m) {
        std::string f = *m.headerFieldValue("Authorization");
        size_t at = f.find("cnonce=\"") + 8;
        return f.substr(at, f.find('"', at) - at);
    };
    EXPECT_EQ(cnonce(*a).size(), 16u);
    EXPECT_NE(cnonce(*a), cnonce(*b));
}

TEST(HTTPAuthenticationTest, DigestVariants)
{
    struct Case {
        int status;
        const char* challenge;
        const char* url;
        const char* password;
        const char* expectedResponse;
        const char* expectedURI;
    };
    const Case cases[] = {
        // RFC 2069: no qop, no client nonce.
        {401, "Digest realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"",
         "http://www.nowhere.org/dir/index.html", "CircleOfLife", "1949323746fe6a43ef61f9606e7febea",
         "/dir/index.html"},
        {401,
         "Digest realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", qop=auth, "
         "algorithm=MD5-sess",
         "http://www.nowhere.org/dir/index.html", "Circle Of Life", "8e3825c57e897f5a0dec6c2d4e5059d0",
         "/dir/index.html"},
        // A proxy signs the absolute URL it was asked for.
        {407, "Digest realm=\"testrealm@host.com\", nonce=\"n2\", qop=\"auth\"",
         "http://www.nowhere.org/dir/index.html?x=1", "Circle Of Life", "4b4c4eebbfc41a5ce3f5e36ac7671159",
         "http://www.nowhere.org/dir/index.html?x=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.challenge);
        auto authentication = HTTPAuthentication::createFromResponse(
            *challenge(c.status, c.status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate", c.challenge));
        ASSERT_TRUE(authentication && authentication->isValid());
        authentication->setClientNonceForTesting("0a4f113b");
        auto request = get(c.url);
        ASSERT_TRUE(authentication->applyCredentials(*request, {"Mufasa", c.password, std::nullopt}));
        std::string field =
            *request->headerFieldValue(c.status == 407 ? "Proxy-Authorization" : "Authorization");
        EXPECT_NE(field.find(std::string("response=\"") + c.expectedResponse + "\""), std::string::npos)
            << field;
        EXPECT_NE(field.find(std::string("uri=\"") + c.expectedURI + "\""), std::string::npos) << field;
    }
}

TEST(HTTPAuthenticationTest, ARepeatedChallengeMeansBadCredentialsUnlessStale)
{
    auto basic = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=x"));
    auto request = get("http://example.com/");
    ASSERT_TRUE(basic->applyCredentials(*request, {"u", "wrong", std::nullopt}));
    HTTPAuthentication::responseReceived(*request, *challenge(401, "WWW-Authenticate", "Basic realm=x"));
    EXPECT_FALSE(basic->isValid());
    ASSERT_TRUE(basic->validityError());
    EXPECT_EQ(basic->validityError()->domain(), CFNetwork::StreamErrorDomainHTTP);
    EXPECT_EQ(basic->validityError()->code(), CFNetwork::StreamErrorHTTPAuthenticationBadPassword);
    EXPECT_FALSE(basic->applyCredentials(*get("http://example.com/"), {"u", "right", std::nullopt}));

    // A success in between clears the suspicion.
    auto accepted =
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=x"));
    auto first = get("http://example.com/");
    accepted->applyCredentials(*first, {"u", "p", std::nullopt});
    HTTPAuthentication::responseReceived(*first, *HTTPMessage::createResponse(200, "OK"));
    EXPECT_TRUE(accepted->isValid());

    auto digest =
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", RFC2617Challenge));
    digest->setClientNonceForTesting("0a4f113b");
    auto signedRequest = get("http://www.nowhere.org/dir/index.html");
    digest->applyCredentials(*signedRequest, {"Mufasa", "Circle Of Life", std::nullopt});
    HTTPAuthentication::responseReceived(
        *signedRequest,
        *challenge(401, "WWW-Authenticate",
                   "Digest realm=\"testrealm@host.com\", qop=\"auth\", nonce=\"newnonce\", stale=true"));
    ASSERT_TRUE(digest->isValid());
    auto retry = get("http://www.nowhere.org/dir/index.html");
    ASSERT_TRUE(digest->applyCredentials(*retry, {"Mufasa", "Circle Of Life", std::nullopt}));
    std::string field = *retry->headerFieldValue("Authorization");
    EXPECT_NE(field.find("nonce=\"newnonce\""), std::string::npos) << field;
    EXPECT_NE(field.find("nc=00000001"), std::string::npos) << field;
    EXPECT_NE(field.find("response=\"3932447df4dee61b6fe8f2611e3b9ac6\""), std::string::npos) << field;

    HTTPAuthentication::responseReceived(*retry, *challenge(401, "WWW-Authenticate", RFC2617Challenge));
    EXPECT_FALSE(digest->isValid());
}

// The NTLM message in an authorisation field ("NTLM <base64>").
Foundation::Data ntlmMessageIn(const HTTPMessage& request, const char* field)
{
    std::string value = request.headerFieldValue(field).value_or("");
    EXPECT_EQ(value.substr(0, 5), "NTLM ") << value;
    return Foundation::Data::fromBase64(value.size() > 5 ? value.substr(5) : "").value_or(Foundation::Data());
}

// A challenge message with the documentation's server challenge and target information.
std::string ntlmChallengeField()
{
    std::string message = std::string("NTLMSSP\0", 8) + std::string("\x02\0\0\0", 4) +
                          std::string(8, '\0') +               // no target name
                          std::string("\x01\x02\x80\x00", 4) + // Unicode, NTLM, target info
                          std::string("\x01\x23\x45\x67\x89\xab\xcd\xef", 8) + std::string(8, '\0') +
                          std::string("\x24\0\x24\0\x30\0\0\0", 8) + std::string(8, '\0');
    message += System::Crypto::fromHex("02000c0044006f006d00610069006e0001000c00530065007200760065007200"
                                       "00000000")
                   ->toString();
    return "NTLM " + Foundation::Data::fromString(message).base64Encoded();
}

TEST(HTTPAuthenticationTest, NTLMNegotiatesThenAnswersTheServersChallengeOnce)
{
    for (int status : {401, 407}) {
        SCOPED_TRACE(status);
        const char* challengeField = status == 407 ? "Proxy-Authenticate" : "WWW-Authenticate";
        const char* answerField = status == 407 ? "Proxy-Authorization" : "Authorization";
        auto ntlm = HTTPAuthentication::createFromResponse(*challenge(status, challengeField, "NTLM"));
        ntlm->setClientNonceForTesting("aaaaaaaaaaaaaaaa");
        const CFNetwork::HTTPAuthenticationCredentials credentials{"User", "Password", "Domain"};

        auto first = get("http://intranet.test/");
        ASSERT_TRUE(ntlm->applyCredentials(*first, credentials));
        EXPECT_EQ(ntlmMessageIn(*first, answerField), CFNetwork::NTLM::negotiateMessage());
        EXPECT_TRUE(HTTPAuthentication::appliedSchemeRequiresOrderedRequests(*first));

        HTTPAuthentication::responseReceived(
            *first, *challenge(status, challengeField, ntlmChallengeField().c_str()));
        ASSERT_TRUE(ntlm->isValid());
        auto second = get("http://intranet.test/");
        ASSERT_TRUE(ntlm->applyCredentials(*second, credentials));
        Foundation::Data answer = ntlmMessageIn(*second, answerField);
        ASSERT_GT(answer.length(), 64u);
        EXPECT_EQ(answer.bytes()[8], 3);
        // The NT response's proof, computed from the password with the documentation's values
        // and this answer's own blob (whose time is the clock's).
        size_t ntLength = answer.bytes()[20] | answer.bytes()[21] << 8;
        size_t ntOffset = answer.bytes()[24] | answer.bytes()[25] << 8;
        Foundation::Data blob = answer.subdata(ntOffset + 16, ntLength - 16);
        Foundation::Data signedPart = *System::Crypto::fromHex("0123456789abcdef");
        signedPart.append(blob);
        EXPECT_EQ(answer.subdata(ntOffset, 16),
                  System::Crypto::hmac(System::Crypto::Algorithm::MD5,
                                       *System::Crypto::fromHex("0c868a403bfd7a93a3001ef22ef02e3f"),
                                       signedPart));
        EXPECT_EQ(blob.subdata(16, 8).hexString(), "aaaaaaaaaaaaaaaa");

        // Answered once: refused, the handshake starts over, and the object stays valid.
        HTTPAuthentication::responseReceived(*second, *challenge(status, challengeField, "NTLM"));
        EXPECT_TRUE(ntlm->isValid());
        auto third = get("http://intranet.test/");
        ASSERT_TRUE(ntlm->applyCredentials(*third, credentials));
        EXPECT_EQ(ntlmMessageIn(*third, answerField), CFNetwork::NTLM::negotiateMessage());

        // A challenge that is no challenge message cannot be answered.
        HTTPAuthentication::responseReceived(*third, *challenge(status, challengeField, "NTLM Tk9QRQ=="));
        Foundation::ErrorPtr error;
        EXPECT_FALSE(ntlm->applyCredentials(*get("http://intranet.test/"), credentials, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), CFNetwork::StreamErrorHTTPAuthenticationTypeUnsupported);
        EXPECT_FALSE(ntlm->isValid());
    }
    auto basic = HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Basic realm=x"));
    auto request = get("http://intranet.test/");
    basic->applyCredentials(*request, {"u", "p", std::nullopt});
    EXPECT_FALSE(HTTPAuthentication::appliedSchemeRequiresOrderedRequests(*request));
}

} // namespace
