// What the fuzzing harnesses share: a failed property of the code under test stops the process
// with a message (libFuzzer keeps the input that did it), a strict comparison of value trees
// for write-and-reread checks, and a private temporary folder for parsers that read files.
#pragma once

#include "platform/foundation/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace Fuzz {

[[noreturn]] inline void fail(std::string_view what, std::string_view detail = {})
{
    // Written whole: details may hold NUL bytes.
    std::string text = "\n==fuzz== " + std::string(what) + "\n" + std::string(detail) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::abort();
}

// How numbers may change kind on a round trip: not at all (property lists and archives keep
// the kind), or between integers and decimals of the same value (JSON writes both as digits).
enum class Numbers { KeepKind, IntegerOrDecimal };

// Equality that, unlike Value's own, never takes YES for 1 or a real for an integer; a NaN
// (real, decimal or date) equals itself (0 and -0 are equal, as the platform's numbers are: an
// XML list has no -0). Dictionaries compare as sets of entries: the writers may sort keys.
inline bool sameValue(const Foundation::Value& a, const Foundation::Value& b, Numbers numbers)
{
    using Type = Foundation::Value::Type;
    auto integral = [](const Foundation::Value& v) { return v.isInteger() || v.isDecimal(); };
    if (numbers == Numbers::IntegerOrDecimal && integral(a) && integral(b))
        return a.decimalValue() == b.decimalValue();
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case Type::Bool:
        return a.boolValue() == b.boolValue();
    case Type::Real: {
        double x = a.doubleValue(), y = b.doubleValue();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case Type::Decimal:
        return (a.decimalValue().isNaN() && b.decimalValue().isNaN()) || a == b;
    case Type::Date: {
        double x = a.date().timeIntervalSinceReferenceDate(), y = b.date().timeIntervalSinceReferenceDate();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case Type::Array: {
        const auto& x = a.array();
        const auto& y = b.array();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i], numbers))
                return false;
        return true;
    }
    case Type::Dictionary: {
        const auto& x = a.dictionary();
        const auto& y = b.dictionary();
        if (x.size() != y.size())
            return false;
        for (const auto& entry : x) {
            const Foundation::Value* other = y.find(entry.first);
            if (!other || !sameValue(entry.second, *other, numbers))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

inline void expectSameValue(const Foundation::Value& written, const Foundation::Value& reread,
                            Numbers numbers, std::string_view what)
{
    if (!sameValue(written, reread, numbers))
        fail(what, "written: " + written.description() + "\nreread: " + reread.description());
}

// Write-and-reread for a JSON codec: `parse(text, reason)` answers the tree of a document (the
// null value when it refuses one, with the reason in `reason`), `write(tree, humanReadable,
// reason)` its text or nothing. Whatever parses must be an array or an object, and must read
// back as the same tree once written compact and once human-readable with sorted keys.
template <class Parse, class Write>
void expectJsonRoundTrip(std::string_view input, const Parse& parse, const Write& write, Numbers numbers)
{
    std::string reason;
    Foundation::Value tree = parse(input, reason);
    if (tree.isNull()) {
        if (reason.empty())
            fail("a refused document without a reason");
        return;
    }
    if (!tree.isArray() && !tree.isDictionary())
        fail("the outer-most value is neither an array nor an object", tree.description());
    for (bool humanReadable : {false, true}) {
        std::optional<std::string> text = write(tree, humanReadable, reason);
        if (!text)
            fail("the writer refused a tree the parser made", reason + "\n" + tree.description());
        Foundation::Value reread = parse(*text, reason);
        if (reread.isNull())
            fail("the parser refused what the writer wrote", reason + "\n" + *text);
        expectSameValue(tree, reread, numbers, "a written tree reads back otherwise");
    }
}

// The tree with `leaf` applied to every value in it that is not an array or a dictionary.
template <class Leaf> Foundation::Value mapLeaves(const Foundation::Value& value, const Leaf& leaf)
{
    if (value.isArray()) {
        Foundation::Array items;
        for (const Foundation::Value& item : value.array())
            items.push_back(mapLeaves(item, leaf));
        return Foundation::Value(std::move(items));
    }
    if (value.isDictionary()) {
        Foundation::Dictionary entries;
        for (const auto& entry : value.dictionary())
            entries.set(entry.first, mapLeaves(entry.second, leaf));
        return Foundation::Value(std::move(entries));
    }
    return leaf(value);
}

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            fail("no temporary folder", pattern);
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace Fuzz
