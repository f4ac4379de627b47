// The JSON tokeniser's input: a growing byte buffer with a read position. Bytes arrive in
// pieces through appendData; what has been read is dropped from the front of the buffer on
// the next append, so a document fed in pieces never holds more than one unfinished token
// plus the newest piece. Every unit it hands out is one byte.
//
// A stream parser that is handed a whole piece at once can lend the caller's bytes instead
// of copying them (lend / keepUnconsumed): the tokeniser reads them in place, and only the
// bytes of an unfinished token are copied when the piece has been parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class JsonUTF8Stream {
public:
    JsonUTF8Stream();

    void appendData(std::string_view data);
    // Reads `data` in place until keepUnconsumed(); the caller keeps it alive until then.
    void lend(std::string_view data);
    // Copies the unread rest of lent bytes into the buffer, ending the loan.
    void keepUnconsumed();

    // The byte at the read position; false at the end.
    bool getUnichar(uint8_t& unit) const
    {
        if (m_index >= m_length)
            return false;
        unit = m_bytes[m_index];
        return true;
    }
    // Advances by one, then as getUnichar.
    bool getNextUnichar(uint8_t& unit)
    {
        ++m_index;
        return getUnichar(unit);
    }
    // Advances over the bytes of a string up to a control byte, a double quote or a
    // backslash. False when the bytes run out first (the read position is then undefined;
    // the tokeniser rewinds). Otherwise true, `fragment` holding the bytes passed over, or
    // nothing when they are not valid UTF-8; the read position is on the stopping byte.
    bool getStringFragment(std::optional<std::string_view>& fragment);
    void skip() { ++m_index; }
    void skipWhitespace()
    {
        while (m_index < m_length) {
            uint8_t c = m_bytes[m_index];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_index;
        }
    }
    bool haveRemainingCharacters(size_t count) const { return m_length - m_index >= count; }
    // When the next bytes equal `chars`, advances over them.
    bool skipCharacters(std::string_view chars);
    // The bytes of [location, location + length) decoded as UTF-8; nothing when invalid.
    std::optional<std::string> stringWithRange(size_t location, size_t length) const;

    size_t index() const { return m_index; }
    void setIndex(size_t index) { m_index = index; }

    // The bytes held and their count, for the tokeniser's number scanner.
    const uint8_t* bytes() const { return m_bytes; }
    size_t length() const { return m_length; }

private:
    const uint8_t* m_bytes = nullptr;
    std::vector<uint8_t> m_data;
    size_t m_length = 0;
    size_t m_index = 0;
    bool m_lent = false;
};

namespace JsonUTF8 {
// Strict UTF-8 (no overlong forms, no encoded surrogates, nothing above U+10FFFF), checked
// 16 bytes at a time where the processor allows: Foundation::isValidUTF8.
bool isValid(const uint8_t* bytes, size_t length);
// The same, one character at a time (Foundation::isValidUTF8Scalar): what isValid falls back on.
bool isValidPortable(const uint8_t* bytes, size_t length);
} // namespace JsonUTF8
