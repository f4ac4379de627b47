// The ad SDK's JSON helpers and its publisher log. Every JSON text the SDK writes or reads goes
// through the four jsonify/readJson operations, so the rules hold everywhere:
// - writing is compact, keys in the dictionary's own order; a value that is no JSON type (data,
//   a date, an object) is written as the JSON string of its stringValue instead of failing; a
//   write that still fails (text that is not UTF-8, a non-finite real, a top level that is no
//   container) answers the empty text;
// - U+2028 and U+2029 are always written as \u2028 and \u2029, so the text can be spliced into
//   a script (where those characters end a line) as well as read as JSON;
// - reading gives decimal numbers and answers nothing unless the top level is of the asked kind.
// The publisher log writes one "<Harlund> %@" line per message and first shows the message to
// the log checker when one is set (not retained). Its lines pass one repeated-line limiter, so
// an ad server or a page that makes the SDK say the same thing hundreds of times a second
// writes a few lines and a count of the rest (pubLogDropped).
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class HVXLogChecker {
public:
    virtual ~HVXLogChecker() = default;
    virtual void message(const std::string& text) = 0;
};

class HVXMacros {
public:
    HVXMacros() = delete;

    // Nothing for null; otherwise the compact JSON text, or the empty text when writing fails.
    static std::optional<std::string> jsonifyDictionary(const Foundation::Value& dictionary);
    static std::optional<std::string> jsonifyArray(const Foundation::Value& array);
    // The dictionary (array) the text holds; nothing for no text, text that is not JSON or a
    // top level of the other kind.
    static std::optional<Foundation::Dictionary> readJsonIntoDictionary(std::optional<std::string_view> text);
    static std::optional<Foundation::Array> readJsonIntoArray(std::optional<std::string_view> text);

    // The text with U+2028 and U+2029 written as JSON escapes; inside JSON they can only stand
    // in strings, so the JSON stays the same document.
    static std::string escapeScriptLineTerminators(std::string text);

    static void pubLog(const std::string& text);
    // Publisher-log lines the limiter dropped so far in this process.
    static size_t pubLogDropped();
    static void setLogChecker(std::weak_ptr<HVXLogChecker> checker);
};
