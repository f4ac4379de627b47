// The error domains and codes the network layer reports, with the platform's values, and the
// translation of the transfer engine's failures into them. The libraries above test for a
// few of these: a connection that the server closed (POSIX 32 or 57, or -1005), a time-out
// (-1001), a host that cannot be found or reached (-1003, -1004), no network (-1009) and
// TLS failures (-98xx in the SSL stream domain).
#pragma once

#include "platform/foundation/Error.h"

#include <string>

namespace CFNetwork {

inline constexpr const char* ErrorDomainCFNetwork = "kCFErrorDomainCFNetwork";
inline constexpr const char* StreamErrorDomainSSL = "kCFStreamErrorDomainSSL";

enum NetworkErrorCode : int {
    ErrorUnknown = -1,
    ErrorBadURL = -1000,
    ErrorTimedOut = -1001,
    ErrorUnsupportedURL = -1002,
    ErrorCannotFindHost = -1003,
    ErrorCannotConnectToHost = -1004,
    ErrorNetworkConnectionLost = -1005,
    ErrorNotConnectedToInternet = -1009,
    ErrorBadServerResponse = -1011,
    ErrorCannotLoadFromNetwork = -2000,
    // A proxy auto-configuration script that could not be run.
    ErrorPACFileError = 3,
};

enum SSLErrorCode : int {
    SSLProtocolError = -9800,
    SSLClosedAbort = -9806,
    SSLCertificateChainInvalid = -9807,
    SSLBadCertificate = -9808,
    SSLPeerBadCertificate = -9825,
};

// POSIX codes as the platform numbers them (its ENOTCONN differs from Linux's).
inline constexpr int POSIXBrokenPipe = 32;
inline constexpr int POSIXNotConnected = 57;

// An error in the CFNetwork domain (or another) with a description and the failing URL.
Foundation::ErrorPtr networkError(const char* domain, int code, const std::string& description,
                                  const std::string& failingURL = {});

// The platform error for a failed transfer: the engine's result code and the system error
// number it saw (0 when none).
Foundation::ErrorPtr errorForTransferFailure(int curlCode, long systemErrno, const std::string& failingURL);

} // namespace CFNetwork
