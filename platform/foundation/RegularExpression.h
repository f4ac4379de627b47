// A compiled regular expression (NSRegularExpression) in ICU's syntax, which is the platform's:
// look-behind, \b and \w, and "$1" in replacement templates. Code that only uses regular
// expressions where the platform has them looks the class up by name ("NSRegularExpression").
//
//     auto words = Foundation::RegularExpression::regularExpressionWithPattern("\\w+", 0, &error);
//     words->stringByReplacingMatchesInString("a b", "<$0>"); // "<a> <b>"
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace Foundation {

using RegularExpressionOptions = unsigned;
inline constexpr RegularExpressionOptions RegularExpressionCaseInsensitive = 1u << 0;

class RegularExpression : public Named<RegularExpression, "NSRegularExpression"> {
public:
    // Nothing (and the error, domain "NSCocoaErrorDomain" code 2048) for a pattern ICU rejects.
    static std::shared_ptr<RegularExpression>
    regularExpressionWithPattern(std::string_view pattern, RegularExpressionOptions options, ErrorPtr* error);
    ~RegularExpression() override;

    const std::string& pattern() const { return m_pattern; }
    size_t numberOfMatchesInString(std::string_view text) const;
    // Every match replaced by the template, "$n" naming the match's groups.
    std::string stringByReplacingMatchesInString(std::string_view text,
                                                 std::string_view replacementTemplate) const;

    struct Impl;
    RegularExpression(std::string pattern, std::unique_ptr<Impl> impl);

private:
    std::string m_pattern;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Foundation
