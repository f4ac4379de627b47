// The URL-loading system's errors: the codes of the platform's URL error domain
// ("NSURLErrorDomain", Foundation::URLErrorDomain) with their English descriptions, and the
// translation of the HTTP engine's failures into that domain. A network failure keeps its
// code (-1001 stays -1001); a connection the server closed (POSIX 32 or 57) becomes -1005;
// a TLS failure becomes -1200 (or -1202, -1205, -1206 for certificate problems) with the
// stream error code kept in the user info. The engine's error stays as the underlying error.
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

#include <optional>
#include <string>

namespace Foundation {

enum URLErrorCode : int {
    URLErrorUnknown = -1,
    URLErrorCancelled = -999,
    URLErrorBadURL = -1000,
    URLErrorTimedOut = -1001,
    URLErrorUnsupportedURL = -1002,
    URLErrorCannotFindHost = -1003,
    URLErrorCannotConnectToHost = -1004,
    URLErrorNetworkConnectionLost = -1005,
    URLErrorDNSLookupFailed = -1006,
    URLErrorHTTPTooManyRedirects = -1007,
    URLErrorResourceUnavailable = -1008,
    URLErrorNotConnectedToInternet = -1009,
    URLErrorRedirectToNonExistentLocation = -1010,
    URLErrorBadServerResponse = -1011,
    URLErrorUserCancelledAuthentication = -1012,
    URLErrorUserAuthenticationRequired = -1013,
    URLErrorZeroByteResource = -1014,
    URLErrorCannotDecodeRawData = -1015,
    URLErrorCannotDecodeContentData = -1016,
    URLErrorCannotParseResponse = -1017,
    URLErrorCallIsActive = -1019,
    URLErrorRequestBodyStreamExhausted = -1021,
    URLErrorDataLengthExceedsMaximum = -1103,
    URLErrorSecureConnectionFailed = -1200,
    URLErrorServerCertificateUntrusted = -1202,
    URLErrorClientCertificateRejected = -1205,
    URLErrorClientCertificateRequired = -1206,
    URLErrorCannotLoadFromNetwork = -2000,
    URLErrorCannotCreateFile = -3000,
};

inline constexpr const char* URLErrorFailingURLErrorKey = "NSErrorFailingURLKey";
inline constexpr const char* URLErrorFailingURLStringErrorKey = "NSErrorFailingURLStringKey";
// Where a TLS failure came from: the stream error domain and code.
inline constexpr const char* StreamErrorDomainKey = "_kCFStreamErrorDomainKey";
inline constexpr const char* StreamErrorCodeKey = "_kCFStreamErrorCodeKey";

// An error of the URL error domain with the platform's description for the code.
ErrorPtr urlError(int code, const std::optional<URL>& failingURL = std::nullopt,
                  ErrorPtr underlying = nullptr);

// The URL-domain error for a failure the HTTP engine reported.
ErrorPtr urlErrorForEngineError(const ErrorPtr& engineError, const std::optional<URL>& failingURL);

} // namespace Foundation
