// A failure as the platform reports it: a domain, an integer code and a user-info dictionary
// (the localized description, the underlying error, the failure reason). Shared by pointer
// like the platform's error objects; an absent error is a null pointer.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace Foundation {

inline constexpr const char* LocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* UnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* LocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* FilePathErrorKey = "NSFilePath";
inline constexpr const char* URLErrorKey = "NSURL";
inline constexpr const char* ErrorFailingURLStringKey = "NSErrorFailingURLStringKey";

inline constexpr const char* POSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* CocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* URLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* OSStatusErrorDomain = "NSOSStatusErrorDomain";

class Error : public Named<Error, "NSError"> {
public:
    Error(std::string domain, int64_t code, Dictionary userInfo = {});
    static std::shared_ptr<Error> create(std::string domain, int64_t code, Dictionary userInfo = {});
    // An error whose user info holds only the localized description.
    static std::shared_ptr<Error> withDescription(std::string domain, int64_t code, std::string description);

    const std::string& domain() const { return m_domain; }
    int64_t code() const { return m_code; }
    const Dictionary& userInfo() const { return m_userInfo; }

    // The user info's description, or the platform's generic text naming domain and code.
    std::string localizedDescription() const;
    std::string localizedFailureReason() const;
    std::shared_ptr<Error> underlyingError() const;

    // "Error Domain=<domain> Code=<code> "<description>" UserInfo=0x... {<user info>}".
    std::string description() const override;
    bool isEqual(const Object& other) const override;

private:
    std::string m_domain;
    int64_t m_code;
    Dictionary m_userInfo;
};

using ErrorPtr = std::shared_ptr<Error>;

} // namespace Foundation
