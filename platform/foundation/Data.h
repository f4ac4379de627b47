// A byte buffer: response bodies, file contents, archive bytes, digests. Value semantics;
// moves are cheap, so large bodies travel by move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

class Data {
public:
    Data() = default;
    Data(const void* bytes, size_t length);
    explicit Data(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    static Data fromString(std::string_view text) { return Data(text.data(), text.size()); }

    const uint8_t* bytes() const { return m_bytes.data(); }
    uint8_t* mutableBytes() { return m_bytes.data(); }
    size_t length() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    void setLength(size_t length) { m_bytes.resize(length); }
    void reserve(size_t capacity) { m_bytes.reserve(capacity); }
    void clear() { m_bytes.clear(); }

    void append(const void* bytes, size_t length);
    void append(const Data& other) { append(other.bytes(), other.length()); }
    void append(std::string_view text) { append(text.data(), text.size()); }
    Data subdata(size_t location, size_t length) const;

    std::string_view view() const { return {reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size()}; }
    std::string toString() const { return std::string(view()); }
    std::vector<uint8_t>& storage() { return m_bytes; }
    const std::vector<uint8_t>& storage() const { return m_bytes; }

    std::string base64Encoded() const;
    // Ignores whitespace; nothing when the text is not base64.
    static std::optional<Data> fromBase64(std::string_view text);
    std::string hexString(bool upperCase = false) const;

    static std::optional<Data> contentsOfFile(const std::string& path);
    // With `atomically`, writes a temporary file beside the target, flushes it to disk and
    // renames it into place, so a crash leaves either the old or the new file whole.
    bool writeToFile(const std::string& path, bool atomically) const;

    // "<0102abcd 12>": groups of four bytes in lower-case hex, as the platform prints data.
    std::string description() const;

    bool operator==(const Data& other) const = default;

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace Foundation
