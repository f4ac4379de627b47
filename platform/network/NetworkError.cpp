#include "platform/network/NetworkError.h"

#include <cerrno>
#include <curl/curl.h>

namespace CFNetwork {

using Foundation::Dictionary;
using Foundation::Value;

Foundation::ErrorPtr networkError(const char* domain, int code, const std::string& description,
                                  const std::string& failingURL)
{
    Dictionary info{{Foundation::LocalizedDescriptionKey, Value(description)}};
    if (!failingURL.empty())
        info.set(Foundation::ErrorFailingURLStringKey, Value(failingURL));
    return Foundation::Error::create(domain, code, std::move(info));
}

Foundation::ErrorPtr errorForTransferFailure(int curlCode, long systemErrno, const std::string& failingURL)
{
    auto code = static_cast<CURLcode>(curlCode);
    std::string text = curl_easy_strerror(code);
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return networkError(ErrorDomainCFNetwork, ErrorBadURL, "bad URL", failingURL);
    case CURLE_UNSUPPORTED_PROTOCOL:
        // http and https are always taken: of them the engine says this when the answer had no
        // HTTP status line at all.
        if (failingURL.starts_with("http://") || failingURL.starts_with("https://"))
            return networkError(ErrorDomainCFNetwork, ErrorBadServerResponse,
                                "The server's answer could not be read.", failingURL);
        return networkError(ErrorDomainCFNetwork, ErrorUnsupportedURL, "unsupported URL", failingURL);
    case CURLE_WEIRD_SERVER_REPLY:
        return networkError(ErrorDomainCFNetwork, ErrorBadServerResponse,
                            "The server's answer could not be read.", failingURL);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return networkError(ErrorDomainCFNetwork, ErrorCannotFindHost,
                            "A server with the specified hostname could not be found.", failingURL);
    case CURLE_COULDNT_CONNECT:
        if (systemErrno == ENETUNREACH || systemErrno == ENETDOWN)
            return networkError(ErrorDomainCFNetwork, ErrorNotConnectedToInternet,
                                "The Internet connection appears to be offline.", failingURL);
        return networkError(ErrorDomainCFNetwork, ErrorCannotConnectToHost,
                            "Could not connect to the server.", failingURL);
    case CURLE_OPERATION_TIMEDOUT:
        return networkError(ErrorDomainCFNetwork, ErrorTimedOut, "The request timed out.", failingURL);
    case CURLE_SEND_ERROR:
        return networkError(Foundation::POSIXErrorDomain, POSIXBrokenPipe, "Broken pipe", failingURL);
    case CURLE_GOT_NOTHING:
        return networkError(Foundation::POSIXErrorDomain, POSIXNotConnected, "Socket is not connected",
                            failingURL);
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return networkError(ErrorDomainCFNetwork, ErrorNetworkConnectionLost,
                            "The network connection was lost.", failingURL);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return networkError(StreamErrorDomainSSL, SSLCertificateChainInvalid,
                            "The certificate for this server is invalid.", failingURL);
    case CURLE_SSL_CERTPROBLEM:
        return networkError(StreamErrorDomainSSL, SSLBadCertificate, "The client certificate was rejected.",
                            failingURL);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return networkError(StreamErrorDomainSSL, SSLProtocolError, "An SSL error has occurred: " + text,
                            failingURL);
    default:
        return networkError(ErrorDomainCFNetwork, ErrorUnknown, text, failingURL);
    }
}

} // namespace CFNetwork
