#include "platform/network/URLResponse.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace Foundation {

namespace {

const bool s_responseDecoderRegistered = [] {
    KeyedUnarchiver::registerClass(URLResponse::staticClassName(),
                                   [](KeyedUnarchiver& coder) -> std::shared_ptr<Object> {
                                       auto url = coder.decodeObjectForKey("URL").optionalString();
                                       return std::make_shared<URLResponse>(
                                           url ? URL::fromString(*url) : std::nullopt,
                                           coder.decodeObjectForKey("MIMEType").optionalString(),
                                           coder.decodeInt64ForKey("expectedContentLength"),
                                           coder.decodeObjectForKey("textEncodingName").optionalString());
                                   });
    return true;
}();

} // namespace

URLResponse::URLResponse(std::optional<URL> url, std::optional<std::string> mimeType,
                         int64_t expectedContentLength, std::optional<std::string> textEncodingName)
    : m_url(std::move(url)), m_mimeType(std::move(mimeType)), m_expectedContentLength(expectedContentLength),
      m_textEncodingName(std::move(textEncodingName))
{
}

std::string URLResponse::suggestedFilename() const
{
    if (m_url) {
        std::string last = m_url->lastPathComponent();
        if (!last.empty() && last != "/")
            return last;
    }
    return "Unknown";
}

std::string URLResponse::description() const
{
    return format("<%s: %p> { URL: %s }", className(), static_cast<const void*>(this),
                  m_url ? m_url->absoluteString().c_str() : "(null)");
}

void URLResponse::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_url)
        coder.encodeObject(Value(m_url->absoluteString()), "URL");
    if (m_mimeType)
        coder.encodeObject(Value(*m_mimeType), "MIMEType");
    coder.encodeInt64(m_expectedContentLength, "expectedContentLength");
    if (m_textEncodingName)
        coder.encodeObject(Value(*m_textEncodingName), "textEncodingName");
}

} // namespace Foundation
