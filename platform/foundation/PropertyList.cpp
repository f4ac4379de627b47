#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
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

constexpr int kMaxDepth = 512;
// Nodes a binary list may expand to: shared references make a small file a huge tree.
constexpr uint64_t kMaxExpandedNodes = 1000000;

// libplist trusts its input more than outside data allows: it recurses once per level of
// nesting, follows reference cycles, expands shared references into copies and aborts on a
// string holding a NUL. These checks refuse such input before libplist sees it.

bool readBigEndian(const uint8_t* p, size_t n, uint64_t pos, size_t width, uint64_t& out)
{
    if (width == 0 || width > 8 || pos > n || n - pos < width)
        return false;
    out = 0;
    for (size_t i = 0; i < width; ++i)
        out = out << 8 | p[pos + i];
    return true;
}

class BinaryPlistCheck {
public:
    BinaryPlistCheck(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}

    bool run()
    {
        if (m_n < 8 + 32)
            return false;
        size_t trailer = m_n - 32;
        m_offsetSize = m_p[trailer + 6];
        m_refSize = m_p[trailer + 7];
        uint64_t top = 0;
        if (!readBigEndian(m_p, m_n, trailer + 8, 8, m_count) ||
            !readBigEndian(m_p, m_n, trailer + 16, 8, top) ||
            !readBigEndian(m_p, m_n, trailer + 24, 8, m_table))
            return false;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || top >= m_count ||
            m_table > trailer || m_count > (trailer - m_table) / m_offsetSize)
            return false;
        return walk(top);
    }

private:
    struct Node {
        uint64_t index;
        uint64_t refs;      // references to follow (keys and values of a dictionary)
        uint64_t refsStart; // where they are
        uint64_t next = 0;
        uint64_t height = 1;
        uint64_t size = 1;
    };

    // Checks one object; for containers, says where their references are.
    bool inspect(uint64_t index, uint64_t& refs, uint64_t& refsStart)
    {
        uint64_t offset = 0;
        if (!readBigEndian(m_p, m_n, m_table + index * m_offsetSize, m_offsetSize, offset) || offset >= m_n)
            return false;
        uint8_t marker = m_p[offset];
        unsigned type = marker >> 4;
        uint64_t count = marker & 0xF;
        uint64_t pos = offset + 1;
        refs = 0;
        bool counted = type == 0x4 || type == 0x5 || type == 0x6 || type == 0xA || type == 0xC || type == 0xD;
        if (counted && count == 0xF) {
            if (pos >= m_n || (m_p[pos] >> 4) != 0x1)
                return false;
            size_t width = size_t(1) << (m_p[pos] & 0xF);
            if (!readBigEndian(m_p, m_n, pos + 1, width, count))
                return false;
            pos += 1 + width;
        }
        uint64_t room = pos <= m_n ? m_n - pos : 0;
        if (type == 0x5) {
            return count <= room && std::memchr(m_p + pos, 0, size_t(count)) == nullptr;
        }
        if (type == 0x6) {
            if (count > room / 2)
                return false;
            for (uint64_t i = 0; i < count; ++i)
                if (m_p[pos + 2 * i] == 0 && m_p[pos + 2 * i + 1] == 0)
                    return false;
            return true;
        }
        if (type == 0xA || type == 0xC || type == 0xD) {
            refs = type == 0xD ? count * 2 : count;
            if (count > room / m_refSize || refs > room / m_refSize)
                return false;
            refsStart = pos;
        }
        return true;
    }

    // Depth-first over the references from the top: no cycle, bounded depth and expanded size.
    bool walk(uint64_t top)
    {
        std::vector<uint8_t> state(size_t(m_count), 0);                   // 0 unseen, 1 on the path, 2 done
        std::vector<std::pair<uint32_t, uint64_t>> done{size_t(m_count)}; // height, expanded size
        std::vector<Node> path;
        auto enter = [&](uint64_t index) {
            Node node{index, 0, 0};
            if (!inspect(index, node.refs, node.refsStart) || path.size() >= size_t(kMaxDepth))
                return false;
            state[size_t(index)] = 1;
            path.push_back(node);
            return true;
        };
        if (!enter(top))
            return false;
        while (!path.empty()) {
            Node& node = path.back();
            if (node.next == node.refs) {
                Node finished = node;
                path.pop_back();
                state[size_t(finished.index)] = 2;
                done[size_t(finished.index)] = {uint32_t(finished.height), finished.size};
                if (!path.empty()) {
                    path.back().height = std::max(path.back().height, finished.height + 1);
                    path.back().size += finished.size;
                    if (path.back().size > kMaxExpandedNodes + m_count)
                        return false;
                }
                continue;
            }
            uint64_t child = 0;
            if (!readBigEndian(m_p, m_n, node.refsStart + node.next * m_refSize, m_refSize, child) ||
                child >= m_count)
                return false;
            ++node.next;
            switch (state[size_t(child)]) {
            case 1:
                return false;
            case 2: {
                auto [height, size] = done[size_t(child)];
                if (path.size() + height > size_t(kMaxDepth))
                    return false;
                node.height = std::max<uint64_t>(node.height, height + 1);
                node.size += size;
                if (node.size > kMaxExpandedNodes + m_count)
                    return false;
                break;
            }
            default:
                if (!enter(child))
                    return false;
            }
        }
        return true;
    }

    const uint8_t* m_p;
    size_t m_n;
    size_t m_offsetSize = 0;
    size_t m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_table = 0;
};

// XML has no references; only its nesting needs a bound.
bool xmlNestingIsBounded(std::string_view text)
{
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
        char* s = nullptr;
        plist_get_string_val(node, &s);
        Value v(s ? std::string(s) : std::string());
        std::free(s);
        return v;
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
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date::fromReferenceDate(double(sec) + double(usec) / 1e6));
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
            if (!v) {
                std::free(key);
                std::free(it);
                return std::nullopt;
            }
            d.set(key ? key : "", std::move(*v));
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
        if (v.isUnsignedInteger())
            return plist_new_uint(v.unsignedLongLongValue());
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
        return plist_new_string(v.string().c_str());
    case Value::Type::Data:
        return plist_new_data(reinterpret_cast<const char*>(v.data().bytes()), v.data().length());
    case Value::Type::Date: {
        // libplist keeps dates as 32-bit seconds from 2001: dates beyond 1933..2069 are clamped.
        double t = std::clamp(v.date().timeIntervalSinceReferenceDate(), -2147483647.0, 2147483647.0);
        double whole = t < 0 ? -double(int64_t(-t + 0.999999)) : double(int64_t(t));
        int32_t sec = int32_t(whole);
        int32_t usec = int32_t((t - whole) * 1e6);
        return plist_new_date(sec, usec);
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
            plist_t p = fromValue(item, depth + 1);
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
    plist_t root = nullptr;
    const char* bytes = reinterpret_cast<const char*>(data.bytes());
    if (plist_is_binary(bytes, uint32_t(data.length()))) {
        if (!BinaryPlistCheck(data.bytes(), data.length()).run())
            return std::nullopt;
        plist_from_bin(bytes, uint32_t(data.length()), &root);
    } else {
        if (!xmlNestingIsBounded(data.view()))
            return std::nullopt;
        plist_from_xml(bytes, uint32_t(data.length()), &root);
    }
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
    plist_t root = fromValue(value, 0);
    if (!root)
        return std::nullopt;
    PlistPtr holder(root);
    char* out = nullptr;
    uint32_t len = 0;
    if (format == Format::Binary)
        plist_to_bin(root, &out, &len);
    else
        plist_to_xml(root, &out, &len);
    if (!out)
        return std::nullopt;
    Data d(out, len);
    std::free(out);
    return d;
}

bool PropertyList::isPropertyList(const Value& value)
{
    plist_t root = fromValue(value, 0);
    if (!root)
        return false;
    plist_free(root);
    return true;
}

} // namespace Foundation
