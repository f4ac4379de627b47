// The answer of an HTTP server: a URL response with the status code and every header field
// (names as the server spelled them; look-ups through valueForHTTPHeaderField ignore case).
// The MIME type and text encoding come from "Content-Type", the expected length from
// "Content-Length" (-1 without one), the suggested file name from "Content-Disposition"
// when it names one. localizedStringForStatusCode gives the platform's English text for a
// status ("no error", "not found", ...).
#pragma once

#include "platform/foundation/Value.h"
#include "platform/network/URLResponse.h"

#include <string>
#include <string_view>

namespace Foundation {

class HTTPURLResponse : public Named<HTTPURLResponse, "NSHTTPURLResponse", URLResponse> {
public:
    // `headerFields` maps names to texts. expectedContentLength comes from "Content-Length".
    HTTPURLResponse(URL url, int statusCode, std::string httpVersion, Dictionary headerFields);
    // The same with the expected length given (the loader passes -1 for a body it decodes).
    HTTPURLResponse(URL url, int statusCode, std::string httpVersion, Dictionary headerFields,
                    int64_t expectedContentLength);

    static std::shared_ptr<HTTPURLResponse> create(URL url, int statusCode, std::string httpVersion,
                                                   Dictionary headerFields);

    int statusCode() const { return m_statusCode; }
    const std::string& httpVersion() const { return m_httpVersion; }
    const Dictionary& allHeaderFields() const { return m_headerFields; }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    std::string suggestedFilename() const override;

    static std::string localizedStringForStatusCode(int statusCode);

    std::string description() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    int m_statusCode;
    std::string m_httpVersion;
    Dictionary m_headerFields;
};

using HTTPURLResponsePtr = std::shared_ptr<HTTPURLResponse>;

} // namespace Foundation
