// Authentication challenges from any "WWW-Authenticate" or "Proxy-Authenticate" field: the
// object made from the response answers its questions, and a valid one signs a request with
// its scheme's field (and goes on through the same challenge answered again, as a retry would
// meet it). The first byte picks a 401 or a 407 and, with its second bit, the NTLM handshake:
// the rest is then the server's challenge message, which answers the negotiate message and
// is answered in turn.
#include "fuzz/FuzzSupport.h"

#include "platform/network/HTTPAuthentication.h"
#include "platform/network/HTTPMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

using CFNetwork::HTTPAuthentication;
using CFNetwork::HTTPMessage;

namespace {

std::shared_ptr<HTTPMessage> challenge(bool proxy, std::string field)
{
    auto response = HTTPMessage::createResponse(proxy ? 407 : 401, "Unauthorized");
    response->setHeaderFieldValue(proxy ? "Proxy-Authenticate" : "WWW-Authenticate", std::move(field));
    return response;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool proxy = (data[0] & 1) != 0;
    const bool ntlm = (data[0] & 2) != 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // The NTLM handshake starts from a bare challenge; the server's message comes with the
    // answer to the first request.
    auto first = challenge(proxy, ntlm ? "NTLM" : rest);
    auto answer =
        ntlm ? challenge(proxy, "NTLM " + Foundation::Data::fromString(rest).base64Encoded()) : first;

    auto authentication = HTTPAuthentication::createFromResponse(*first);
    if (!authentication)
        return 0;
    authentication->method();
    authentication->realm();
    authentication->requiresAccountDomain();
    authentication->requiresUserNameAndPassword();
    authentication->requiresOrderedRequests();
    if (!authentication->isValid()) {
        if (!authentication->validityError())
            Fuzz::fail("an object that is not valid says no reason");
        return 0;
    }
    authentication->setClientNonceForTesting("0a4f113b0a4f113b");
    const char* field = proxy ? "Proxy-Authorization" : "Authorization";
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto request = HTTPMessage::createRequest(
            "GET", *Foundation::URL::fromString("http://127.0.0.1:8080/dir/index.html?q=1"));
        Foundation::ErrorPtr error;
        bool applied = authentication->applyCredentials(
            *request,
            CFNetwork::HTTPAuthenticationCredentials{"DOMAIN\\Mufasa", "Circle Of Life", std::nullopt},
            &error);
        if (applied != request->headerFieldValue(field).has_value())
            Fuzz::fail("a signed request without its field, or a field without a signature");
        if (!applied && !error)
            Fuzz::fail("signing failed without a reason");
        HTTPAuthentication::responseReceived(*request, *answer);
        authentication->awaitsChallengeAnswer();
    }
    return 0;
}
