// The codec's writer: a value tree in, JSON text out, compact or human-readable (a line feed
// and two spaces per level before every element, " : " between key and value), keys in the
// dictionary's own order or sorted by plain string comparison. Strings are written as they
// are but for the quotation mark, the backslash and the control characters, which are escaped;
// booleans (and every number of the one-byte character type, as the platform's booleans are)
// as true or false, other numbers as their own decimal text. A number that is not finite has
// no JSON form and is refused, as are dates, data and objects that stand in for nothing.
//
//     CdJsonWriter writer;
//     writer.setHumanReadable(true);
//     std::optional<std::string> text = writer.stringWithObject(document);   // nothing: see errorTrace()
#pragma once

#include "sdk/cadrelle/CdJsonBase.h"

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// An object that the writer writes as the value it answers, wherever it meets it in a tree.
class CdJsonProxy {
public:
    virtual ~CdJsonProxy() = default;
    virtual Foundation::Value proxyForJson() const = 0;
};

class CdJsonWriter : public Foundation::Named<CdJsonWriter, "CdJsonWriter", CdJsonBase> {
public:
    // Any writable value.
    std::optional<std::string> stringWithFragment(const Foundation::Value& value);
    // A dictionary or an array only (code 4 "Not valid type for JSON" otherwise).
    std::optional<std::string> stringWithObject(const Foundation::Value& value);

    bool humanReadable() const { return m_humanReadable; }
    void setHumanReadable(bool humanReadable) { m_humanReadable = humanReadable; }
    bool sortKeys() const { return m_sortKeys; }
    void setSortKeys(bool sortKeys) { m_sortKeys = sortKeys; }

private:
    bool appendValue(const Foundation::Value& value, std::string& json);
    bool appendArray(const Foundation::Array& array, std::string& json);
    bool appendDictionary(const Foundation::Dictionary& dictionary, std::string& json);
    bool appendNumber(const Foundation::Value& number, std::string& json);
    void appendString(std::string_view string, std::string& json);
    void appendIndentation(std::string& json);
    bool refuse(std::string_view className);

    bool m_sortKeys = false;
    bool m_humanReadable = false;
};
