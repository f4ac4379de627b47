#include "testing/HttpRequest.h"

#include "platform/foundation/String.h"

#include <optional>

namespace Testing {

namespace {

std::string percentDecoded(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && Foundation::hexDigitValue(char(text[i + 1])) >= 0 &&
                   Foundation::hexDigitValue(char(text[i + 2])) >= 0) {
            out += static_cast<char>(Foundation::hexDigitValue(char(text[i + 1])) * 16 +
                                     Foundation::hexDigitValue(char(text[i + 2])));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> findQueryValue(const std::string& query, const std::string& name)
{
    size_t start = 0;
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        std::string item = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = item.find('=');
        std::string key = percentDecoded(item.substr(0, eq));
        if (key == name && !item.empty())
            return eq == std::string::npos ? std::string() : percentDecoded(item.substr(eq + 1));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return std::nullopt;
}
} // namespace

std::string HttpRequest::queryValue(const std::string& name) const
{
    return findQueryValue(query, name).value_or("");
}

bool HttpRequest::hasQueryValue(const std::string& name) const
{
    return findQueryValue(query, name).has_value();
}

} // namespace Testing
