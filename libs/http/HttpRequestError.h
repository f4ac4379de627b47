// The error domain of the HTTP request library and its codes. Every failure the library
// reports (a request's error, a coder's error) is a Foundation::Error of this domain with
// one of these codes and its message under the localized description.
#pragma once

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
