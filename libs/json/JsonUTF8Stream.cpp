#include "libs/json/JsonUTF8Stream.h"

#include "platform/foundation/JsonStringScanning.h"
#include "platform/foundation/String.h"

#include <cstring>

namespace JsonUTF8 {

bool isValidPortable(const uint8_t* p, size_t length)
{
    return Foundation::isValidUTF8Scalar(std::string_view(reinterpret_cast<const char*>(p), length));
}

bool isValid(const uint8_t* p, size_t length)
{
    return Foundation::isValidUTF8(std::string_view(reinterpret_cast<const char*>(p), length));
}

} // namespace JsonUTF8

JsonUTF8Stream::JsonUTF8Stream()
{
    m_data.reserve(4096);
    m_bytes = m_data.data();
}

void JsonUTF8Stream::appendData(std::string_view data)
{
    if (m_lent)
        keepUnconsumed();
    if (m_index > 0) {
        m_data.erase(m_data.begin(), m_data.begin() + std::ptrdiff_t(m_index));
        m_index = 0;
    }
    m_data.insert(m_data.end(), data.begin(), data.end());
    m_bytes = m_data.data();
    m_length = m_data.size();
}

void JsonUTF8Stream::lend(std::string_view data)
{
    if (m_lent)
        keepUnconsumed();
    if (m_index < m_length) {
        // Earlier bytes still wait for the end of their token: the new ones join them.
        appendData(data);
        return;
    }
    m_data.clear();
    m_index = 0;
    m_bytes = reinterpret_cast<const uint8_t*>(data.data());
    m_length = data.size();
    m_lent = true;
}

void JsonUTF8Stream::keepUnconsumed()
{
    if (!m_lent)
        return;
    m_lent = false;
    size_t from = m_index < m_length ? m_index : m_length;
    m_data.assign(m_bytes + from, m_bytes + m_length);
    m_bytes = m_data.data();
    m_length = m_data.size();
    m_index = 0;
}

bool JsonUTF8Stream::getStringFragment(std::optional<std::string_view>& fragment)
{
    const uint8_t* start = m_bytes + m_index;
    const uint8_t* end = m_bytes + m_length;
    bool nonASCII = false;
    const auto* stop = reinterpret_cast<const uint8_t*>(Foundation::findJsonStringStop(
        reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(end), nonASCII));
    if (stop == end) {
        m_index = m_length;
        return false;
    }
    m_index = size_t(stop - m_bytes);
    size_t length = size_t(stop - start);
    if (nonASCII && !JsonUTF8::isValid(start, length))
        fragment.reset();
    else
        fragment = std::string_view(reinterpret_cast<const char*>(start), length);
    return true;
}

bool JsonUTF8Stream::skipCharacters(std::string_view chars)
{
    if (!haveRemainingCharacters(chars.size()) ||
        std::memcmp(m_bytes + m_index, chars.data(), chars.size()) != 0)
        return false;
    m_index += chars.size();
    return true;
}

std::optional<std::string> JsonUTF8Stream::stringWithRange(size_t location, size_t length) const
{
    if (location > m_length || length > m_length - location)
        return std::nullopt;
    if (!JsonUTF8::isValid(m_bytes + location, length))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(m_bytes + location), length);
}
