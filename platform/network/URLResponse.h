// What a URL load answered before its body: the URL, the MIME type and text encoding name
// (for HTTP read from "Content-Type"; nothing when the answer names none), the length the
// body is expected to have (-1 when unknown) and a file name to save the body under. URL
// protocols that answer a request themselves make one with the plain constructor; the
// HTTP loader makes HTTPURLResponse objects. Responses travel in keyed archives (a cached
// response kept by the application is archived with its response).
#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {

inline constexpr int64_t URLResponseUnknownLength = -1;

class URLResponse : public Named<URLResponse, "NSURLResponse">, public Coding {
public:
    URLResponse(std::optional<URL> url, std::optional<std::string> mimeType, int64_t expectedContentLength,
                std::optional<std::string> textEncodingName);

    const std::optional<URL>& url() const { return m_url; }
    const std::optional<std::string>& mimeType() const { return m_mimeType; }
    int64_t expectedContentLength() const { return m_expectedContentLength; }
    const std::optional<std::string>& textEncodingName() const { return m_textEncodingName; }
    // The last part of the URL's path, or "Unknown" when it has none.
    virtual std::string suggestedFilename() const;

    std::string description() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
    std::optional<URL> m_url;
    std::optional<std::string> m_mimeType;
    int64_t m_expectedContentLength;
    std::optional<std::string> m_textEncodingName;
};

using URLResponsePtr = std::shared_ptr<URLResponse>;

} // namespace Foundation
