#include "platform/network/URLError.h"

#include "platform/network/NetworkError.h"

namespace Foundation {

namespace {

const char* descriptionForCode(int code)
{
    switch (code) {
    case URLErrorCancelled:
        return "cancelled";
    case URLErrorBadURL:
        return "bad URL";
    case URLErrorTimedOut:
        return "The request timed out.";
    case URLErrorUnsupportedURL:
        return "unsupported URL";
    case URLErrorCannotFindHost:
        return "A server with the specified hostname could not be found.";
    case URLErrorCannotConnectToHost:
        return "Could not connect to the server.";
    case URLErrorNetworkConnectionLost:
        return "The network connection was lost.";
    case URLErrorHTTPTooManyRedirects:
        return "too many HTTP redirects";
    case URLErrorResourceUnavailable:
        return "resource unavailable";
    case URLErrorNotConnectedToInternet:
        return "The Internet connection appears to be offline.";
    case URLErrorBadServerResponse:
        return "bad server response";
    case URLErrorUserCancelledAuthentication:
        return "cancelled";
    case URLErrorUserAuthenticationRequired:
        return "user authentication required";
    case URLErrorCannotDecodeRawData:
        return "cannot decode raw data";
    case URLErrorCannotDecodeContentData:
        return "cannot decode content data";
    case URLErrorCannotParseResponse:
        return "cannot parse response";
    case URLErrorRequestBodyStreamExhausted:
        return "request body stream exhausted";
    case URLErrorDataLengthExceedsMaximum:
        return "resource exceeds maximum size";
    case URLErrorSecureConnectionFailed:
        return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case URLErrorServerCertificateUntrusted:
        return "The certificate for this server is invalid.";
    case URLErrorClientCertificateRejected:
        return "The server did not accept the certificate.";
    case URLErrorClientCertificateRequired:
        return "The server requires a client certificate.";
    default:
        return "unknown error";
    }
}

int codeForSSLError(int64_t code)
{
    switch (code) {
    case CFNetwork::SSLCertificateChainInvalid:
        return URLErrorServerCertificateUntrusted;
    case CFNetwork::SSLBadCertificate:
        return URLErrorClientCertificateRejected;
    case CFNetwork::SSLPeerBadCertificate:
        return URLErrorClientCertificateRequired;
    default:
        return URLErrorSecureConnectionFailed;
    }
}

} // namespace

ErrorPtr urlError(int code, const std::optional<URL>& failingURL, ErrorPtr underlying)
{
    Dictionary info{{LocalizedDescriptionKey, Value(descriptionForCode(code))}};
    if (failingURL) {
        info.set(URLErrorFailingURLErrorKey, Value(failingURL->absoluteString()));
        info.set(URLErrorFailingURLStringErrorKey, Value(failingURL->absoluteString()));
    }
    if (underlying)
        info.set(UnderlyingErrorKey, Value(underlying));
    return Error::create(URLErrorDomain, code, std::move(info));
}

ErrorPtr urlErrorForEngineError(const ErrorPtr& engineError, const std::optional<URL>& failingURL)
{
    if (!engineError)
        return urlError(URLErrorUnknown, failingURL);
    const std::string& domain = engineError->domain();
    if (domain == URLErrorDomain)
        return engineError;
    if (domain == CFNetwork::ErrorDomainCFNetwork)
        return urlError(int(engineError->code()), failingURL, engineError);
    if (domain == POSIXErrorDomain)
        return urlError(URLErrorNetworkConnectionLost, failingURL, engineError);
    if (domain == CFNetwork::StreamErrorDomainSSL) {
        auto error = urlError(codeForSSLError(engineError->code()), failingURL, engineError);
        Dictionary info = error->userInfo();
        info.set(StreamErrorDomainKey, Value(domain));
        info.set(StreamErrorCodeKey, Value(engineError->code()));
        return Error::create(URLErrorDomain, error->code(), std::move(info));
    }
    return urlError(URLErrorUnknown, failingURL, engineError);
}

} // namespace Foundation
