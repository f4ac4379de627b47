// A programming error as the platform raises it: a name, a reason, a user-info dictionary and
// the call stack it was raised from. Only misuse raises; failures of outside input travel as errors.
#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Foundation {

inline constexpr const char* InvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* InternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* RangeException = "NSRangeException";
inline constexpr const char* GenericException = "NSGenericException";
inline constexpr const char* InvalidArchiveOperationException = "NSInvalidArchiveOperationException";
inline constexpr const char* InvalidUnarchiveOperationException = "NSInvalidUnarchiveOperationException";

class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason, Dictionary userInfo = {});
    [[noreturn]] static void raise(std::string name, std::string reason, Dictionary userInfo = {});
    // NSInvalidArgumentException, the misuse most checks report.
    [[noreturn]] static void raiseInvalidArgument(std::string reason);

    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }
    const Dictionary& userInfo() const { return m_userInfo; }
    // The return addresses of the call stack where the exception was made, innermost first (a
    // crash report of an uncaught exception lists them).
    const std::vector<uintptr_t>& callStackReturnAddresses() const { return m_callStack; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_name;
    std::string m_reason;
    Dictionary m_userInfo;
    std::string m_what;
    std::vector<uintptr_t> m_callStack;
};

} // namespace Foundation
