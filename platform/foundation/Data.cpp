#include "platform/foundation/Data.h"

#include "platform/foundation/FileWriting.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Foundation {

Data::Data(const void* bytes, size_t length)
{
    if (length)
        m_bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
}

void Data::append(const void* bytes, size_t length)
{
    if (length)
        m_bytes.insert(m_bytes.end(), static_cast<const uint8_t*>(bytes),
                       static_cast<const uint8_t*>(bytes) + length);
}

Data Data::subdata(size_t location, size_t length) const
{
    if (location >= m_bytes.size())
        return {};
    length = std::min(length, m_bytes.size() - location);
    return Data(m_bytes.data() + location, length);
}

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Data::base64Encoded() const
{
    std::string out;
    out.reserve((m_bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < m_bytes.size(); i += 3) {
        uint32_t v = (m_bytes[i] << 16) | (m_bytes[i + 1] << 8) | m_bytes[i + 2];
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (i < m_bytes.size()) {
        uint32_t v = m_bytes[i] << 16;
        if (i + 1 < m_bytes.size())
            v |= m_bytes[i + 1] << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < m_bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> Data::fromBase64(std::string_view text)
{
    Data out;
    uint32_t acc = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding)
            return std::nullopt;
        const char* p = std::strchr(kBase64, c);
        if (!p || !c)
            return std::nullopt;
        acc = (acc << 6) | uint32_t(p - kBase64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.m_bytes.push_back(uint8_t((acc >> bits) & 0xff));
        }
    }
    if (padding > 2)
        return std::nullopt;
    return out;
}

std::string Data::hexString(bool upperCase) const
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(m_bytes.size() * 2);
    for (uint8_t b : m_bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::optional<Data> Data::contentsOfFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Data out;
    out.m_bytes.reserve(size_t(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buf, size_t(n));
    }
    ::close(fd);
    return out;
}

bool Data::writeToFile(const std::string& path, bool atomically) const
{
    if (!atomically) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool ok = writeAll(fd, m_bytes.data(), m_bytes.size());
        return ::close(fd) == 0 && ok;
    }
    return replaceFile(path, m_bytes.data(), m_bytes.size(), 0644);
}

std::string Data::description() const
{
    std::string out = "<";
    const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i && i % 4 == 0)
            out += ' ';
        out += digits[m_bytes[i] >> 4];
        out += digits[m_bytes[i] & 15];
    }
    out += '>';
    return out;
}

} // namespace Foundation
