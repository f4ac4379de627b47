// The error domain of the HTTP request library and its codes. Every failure the library
// reports (a request's error, a coder's error) is a Foundation::Error of this domain with
// one of these codes and its message under the localized description (an underlying error,
// where there is one, under the underlying-error key). Callers tell failures apart by code;
// the application treats code 1 (a connection failure) as a failure it does not announce.
#pragma once

#include "platform/foundation/Error.h"

#include <string>

inline constexpr const char* HttpRequestErrorDomain = "HttpRequestErrorDomain";

enum HttpRequestErrorCode : int {
    HttpRequestConnectionFailureError = 1,
    HttpRequestTimedOutError = 2,
    HttpRequestAuthenticationNeededError = 3,
    HttpRequestCancelledError = 4,
    HttpRequestUnableToCreateRequestError = 5,
    HttpRequestCannotBuildRequestError = 6,
    HttpRequestCannotApplyCredentialsError = 7,
    HttpRequestFileError = 8,
    HttpRequestTooManyRedirectsError = 9,
    HttpRequestUnexpectedExceptionError = 10,
    HttpRequestCompressionError = 11,
};

namespace HttpRequestErrorText {
inline constexpr const char* ConnectionFailure = "A connection failure occurred";
inline constexpr const char* SSLProblem =
    "%@: SSL problem (Possible causes may include a bad/expired/self-signed "
    "certificate, clock set to wrong date)";
inline constexpr const char* TimedOut = "The request timed out";
inline constexpr const char* AuthenticationNeeded = "Authentication needed";
inline constexpr const char* Cancelled = "The request was cancelled";
inline constexpr const char* UnableToCreateRequest = "Unable to create request (bad url?)";
inline constexpr const char* UnableToCreateReadStream = "Unable to create read stream";
inline constexpr const char* UnableToStartConnection = "Unable to start HTTP connection";
inline constexpr const char* UnableToObtainProxyInformation =
    "Unable to obtain information on proxy servers needed for request";
inline constexpr const char* TooManyRedirects = "The request failed because it redirected too many times";
inline constexpr const char* FileAttributes = "Failed to get attributes for file at path '%@'";
inline constexpr const char* FileMove = "Failed to move file from '%@' to '%@'";
inline constexpr const char* FileDelete = "Failed to delete file at path '%@'";
} // namespace HttpRequestErrorText

// An error of the domain with the code, the message and (when given) the underlying error.
Foundation::ErrorPtr makeHttpRequestError(int code, const std::string& message,
                                          Foundation::ErrorPtr underlying = nullptr);
