#include "platform/foundation/PropertyList.h"

#include "platform/foundation/String.h"
#include "platform/foundation/detail/BinaryPropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace Foundation {

namespace {

struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

constexpr int kMaxDepth = BinaryPropertyList::MaxDepth;

// Binary lists are read and written by our own code (see BinaryPropertyList); libplist reads
// and writes XML only. It trusts its input more than outside data allows: it recurses once
// per level of nesting and aborts on a string or key holding a NUL. XML cannot carry a NUL at
// all (not even as a character reference, which libplist refuses), so a document holding the
// byte is refused before libplist sees it, and the nesting is bounded beforehand.

// What an XML string or key can hold: UTF-8 without a NUL.
bool isText(std::string_view text)
{
    return text.find('\0') == std::string_view::npos && isValidUTF8(text);
}

// XML has no references; only its nesting needs a bound.
bool xmlIsSafeToParse(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    int depth = 0;
    for (size_t pos = text.find('<'); pos != std::string_view::npos; pos = text.find('<', pos + 1)) {
        std::string_view tag = text.substr(pos + 1);
        bool closing = !tag.empty() && tag.front() == '/';
        if (closing)
            tag.remove_prefix(1);
        bool container = tag.substr(0, 5) == "array" || tag.substr(0, 4) == "dict";
        if (!container)
            continue;
        size_t end = tag.find('>');
        if (end != std::string_view::npos && end > 0 && tag[end - 1] == '/')
            continue;
        depth += closing ? -1 : 1;
        if (depth > kMaxDepth)
            return false;
    }
    return true;
}

std::optional<Value> toValue(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; they are read back as signed.
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return Value(int64_t(v));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        // Read with its length, so that nothing in it can trip libplist's own checks.
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        std::string text(s ? s : "", s ? size_t(length) : 0);
        if (!isText(text))
            return std::nullopt;
        return Value(std::move(text));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &bytes, &len);
        Value v(Data(bytes, size_t(len)));
        std::free(bytes);
        return v;
    }
    case PLIST_DATE: {
        // XML dates are whole seconds; libplist's microseconds would only bring its sign
        // trouble with dates before 2001.
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date::fromReferenceDate(double(sec)));
    }
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        // Archives read UIDs as a dictionary {"CF$UID": n}, as the platform shows them.
        return Value(Dictionary{{"CF$UID", Value(int64_t(uid))}});
    }
    case PLIST_ARRAY: {
        Array a;
        uint32_t n = plist_array_get_size(node);
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = toValue(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            a.push_back(std::move(*item));
        }
        return Value(std::move(a));
    }
    case PLIST_DICT: {
        Dictionary d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return Value(std::move(d));
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!item) {
                std::free(key);
                break;
            }
            auto v = toValue(item, depth + 1);
            if (!v || !key || !isText(key)) {
                std::free(key);
                std::free(it);
                return std::nullopt;
            }
            d.set(key, std::move(*v));
            std::free(key);
        }
        std::free(it);
        return Value(std::move(d));
    }
    default:
        return std::nullopt;
    }
}

plist_t fromValue(const Value& v, int depth)
{
    if (depth > kMaxDepth)
        return nullptr;
    switch (v.type()) {
    case Value::Type::Bool:
        return plist_new_bool(v.boolValue());
    case Value::Type::Integer:
        // libplist writes every integer as signed 64 bits: one beyond them would come back
        // negative, so XML refuses it (binary lists hold it).
        if (v.isUnsignedInteger() && v.unsignedLongLongValue() > uint64_t(INT64_MAX))
            return nullptr;
        return plist_new_uint(uint64_t(v.longLongValue()));
    case Value::Type::Real:
        return plist_new_real(v.doubleValue());
    case Value::Type::Decimal: {
        Decimal d = v.decimalValue();
        if (d.isNaN())
            return nullptr;
        if (d.isInteger() && d.int64Value() == v.decimalValue().int64Value() && Decimal(d.int64Value()) == d)
            return plist_new_uint(uint64_t(d.int64Value()));
        return plist_new_real(d.doubleValue());
    }
    case Value::Type::String:
        return isText(v.string()) ? plist_new_string(v.string().c_str()) : nullptr;
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.data().bytes()), v.data().length());
    case Value::Type::Date: {
        // XML dates are whole seconds (the format's own precision), and libplist keeps them as
        // 32 bits from 2001: dates beyond 1933..2069 are clamped. libplist turns seconds and
        // microseconds into one number itself, so only the whole seconds are handed over.
        double t = std::floor(v.date().timeIntervalSinceReferenceDate());
        if (!std::isfinite(t))
            return nullptr;
        return plist_new_date(int32_t(std::clamp(t, -2147483648.0, 2147483647.0)), 0);
    }
    case Value::Type::Array: {
        plist_t a = plist_new_array();
        for (const auto& item : v.array()) {
            plist_t p = fromValue(item, depth + 1);
            if (!p) {
                plist_free(a);
                return nullptr;
            }
            plist_array_append_item(a, p);
        }
        return a;
    }
    case Value::Type::Dictionary: {
        const Dictionary& d = v.dictionary();
        // {"CF$UID": n} alone is an archive's object reference.
        if (d.size() == 1 && d["CF$UID"].isInteger())
            return plist_new_uid(uint64_t(d["CF$UID"].longLongValue()));
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : d) {
            plist_t p = isText(key) ? fromValue(item, depth + 1) : nullptr;
            if (!p) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, key.c_str(), p);
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<Value> PropertyList::fromData(const Data& data)
{
    if (data.empty())
        return std::nullopt;
    if (BinaryPropertyList::isBinary(data))
        return BinaryPropertyList::read(data);
    if (!xmlIsSafeToParse(data.view()))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(data.bytes()), uint32_t(data.length()), &root);
    if (!root)
        return std::nullopt;
    PlistPtr holder(root);
    return toValue(root, 0);
}

std::optional<Value> PropertyList::fromFile(const std::string& path)
{
    auto data = Data::contentsOfFile(path);
    if (!data)
        return std::nullopt;
    return fromData(*data);
}

std::optional<Data> PropertyList::toData(const Value& value, Format format)
{
    if (format == Format::Binary) {
        auto fragment = BinaryPropertyList::Fragment::ofValue(value);
        if (!fragment)
            return std::nullopt;
        return BinaryPropertyList::write(*fragment);
    }
    plist_t root = fromValue(value, 0);
    if (!root)
        return std::nullopt;
    PlistPtr holder(root);
    char* out = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &out, &len);
    if (!out)
        return std::nullopt;
    Data d(out, len);
    std::free(out);
    return d;
}

bool PropertyList::isPropertyList(const Value& value)
{
    return BinaryPropertyList::Fragment::ofValue(value).has_value();
}

} // namespace Foundation
