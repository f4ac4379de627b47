#include "platform/foundation/detail/BinaryPropertyList.h"

#include "platform/foundation/String.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Foundation {

namespace {

// Nodes a list may expand to: shared references make a small file a huge tree.
constexpr uint64_t kMaxExpandedNodes = 1000000;
// Text a list may expand to beyond twice its own size (strings are copied where they are shared).
constexpr uint64_t kMaxExpandedTextBytes = uint64_t(64) << 20;

constexpr uint8_t kFalse = 0x08, kTrue = 0x09;
enum Kind : uint8_t {
    Simple = 0x0,
    Integer = 0x1,
    Real = 0x2,
    DateKind = 0x3,
    Bytes = 0x4,
    Ascii = 0x5,
    Utf16 = 0x6,
    Uid = 0x8,
    List = 0xA,
    Set = 0xC,
    Dict = 0xD,
};

constexpr std::string_view kMagic = "bplist00";
constexpr size_t kTrailerSize = 32;
// References inside a fragment, before the layout gives them the list's width.
constexpr size_t kFragmentRefSize = 4;

bool readBigEndian(const uint8_t* p, size_t n, uint64_t pos, size_t width, uint64_t& out)
{
    if (width == 0 || width > 8 || pos > n || n - pos < width)
        return false;
    out = 0;
    for (size_t i = 0; i < width; ++i)
        out = out << 8 | p[pos + i];
    return true;
}

template <class Out> void appendBigEndian(Out& out, uint64_t v, size_t width)
{
    for (size_t i = width; i-- > 0;)
        out.push_back(static_cast<typename Out::value_type>(uint8_t(v >> (8 * i))));
}

// The fewest of 1, 2, 4 or 8 bytes that hold v.
size_t widthFor(uint64_t v)
{
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8;
}

// A marker byte with its count: in the marker below 15, else as an integer object after it.
void appendMarker(std::string& out, uint8_t kind, uint64_t count)
{
    if (count < 0xF) {
        out.push_back(char(kind << 4 | count));
        return;
    }
    out.push_back(char(kind << 4 | 0xF));
    size_t width = widthFor(count);
    out.push_back(char(Integer << 4 | std::countr_zero(width)));
    appendBigEndian(out, count, width);
}

// Where one object's parts lie: its payload (or its references) from `body` to `end`.
struct Shape {
    uint8_t kind;
    uint8_t info;
    uint64_t count;
    uint64_t body;
    uint64_t refs;
    uint64_t end;
};

std::optional<Shape> shapeAt(const uint8_t* p, size_t n, uint64_t pos, size_t refSize)
{
    if (pos >= n)
        return std::nullopt;
    Shape s{uint8_t(p[pos] >> 4), uint8_t(p[pos] & 0xF), uint64_t(p[pos] & 0xF), pos + 1, 0, 0};
    bool counted = s.kind == Bytes || s.kind == Ascii || s.kind == Utf16 || s.kind == List || s.kind == Set ||
                   s.kind == Dict;
    if (counted && s.info == 0xF) {
        if (s.body >= n || (p[s.body] >> 4) != Integer || (p[s.body] & 0xF) > 3)
            return std::nullopt;
        size_t width = size_t(1) << (p[s.body] & 0xF);
        if (!readBigEndian(p, n, s.body + 1, width, s.count))
            return std::nullopt;
        s.body += 1 + width;
    }
    uint64_t room = s.body <= n ? n - s.body : 0;
    uint64_t unit = 1;
    switch (s.kind) {
    case Simple:
        if (s.info != 0 && s.info != 8 && s.info != 9)
            return std::nullopt;
        s.count = 0;
        break;
    case Integer:
        if (s.info > 4)
            return std::nullopt;
        s.count = uint64_t(1) << s.info;
        break;
    case Real:
        if (s.info != 2 && s.info != 3)
            return std::nullopt;
        s.count = uint64_t(1) << s.info;
        break;
    case DateKind:
        if (s.info != 3)
            return std::nullopt;
        s.count = 8;
        break;
    case Uid:
        s.count = uint64_t(s.info) + 1;
        break;
    case Bytes:
    case Ascii:
        break;
    case Utf16:
        unit = 2;
        break;
    case List:
    case Set:
        s.refs = s.count;
        unit = refSize;
        break;
    case Dict:
        if (s.count > UINT64_MAX / 2)
            return std::nullopt;
        s.refs = s.count * 2;
        unit = refSize;
        break;
    default:
        return std::nullopt;
    }
    uint64_t units = s.refs ? s.refs : s.count;
    if (units > room / unit)
        return std::nullopt;
    s.end = s.body + units * unit;
    return s;
}

// Big-endian UTF-16 into UTF-8; nothing for a surrogate without its partner.
std::optional<std::string> textOfUtf16(const uint8_t* p, uint64_t units)
{
    std::u16string text(size_t(units), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(p[2 * i] << 8 | p[2 * i + 1]);
    for (size_t i = 0; i < text.size(); ++i) {
        bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        if (low || (high && (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)))
            return std::nullopt;
        i += high;
    }
    return fromUTF16(text);
}

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}

    std::optional<Value> run()
    {
        if (m_n < kMagic.size() + kTrailerSize || std::memcmp(m_p, kMagic.data(), kMagic.size()) != 0)
            return std::nullopt;
        size_t trailer = m_n - kTrailerSize;
        m_offsetSize = m_p[trailer + 6];
        m_refSize = m_p[trailer + 7];
        uint64_t top = 0;
        if (!readBigEndian(m_p, m_n, trailer + 8, 8, m_count) ||
            !readBigEndian(m_p, m_n, trailer + 16, 8, top) ||
            !readBigEndian(m_p, m_n, trailer + 24, 8, m_table))
            return std::nullopt;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || top >= m_count ||
            m_table < kMagic.size() || m_table > trailer || m_count > (trailer - m_table) / m_offsetSize ||
            m_count > m_table - kMagic.size())
            return std::nullopt;
        m_nodeLimit = kMaxExpandedNodes + m_count;
        m_textLimit = kMaxExpandedTextBytes + 2 * uint64_t(m_n);
        m_slotOf.resize(size_t(m_count));
        if (!decode(top, 1))
            return std::nullopt;
        return std::move(m_slots[m_slotOf[size_t(top)] - 1].value);
    }

private:
    enum class State : uint8_t { Decoding, Done };
    struct Slot {
        State state = State::Decoding;
        uint16_t height = 0;
        uint64_t nodes = 0;
        uint64_t textBytes = 0;
        Value value;
    };

    // Decodes the object once; every place that refers to it gets a copy. `depth` is where
    // it sits this time (the top is 1), which bounds the tree's depth however it is reached.
    bool decode(uint64_t index, int depth)
    {
        if (uint32_t known = m_slotOf[size_t(index)]) {
            const Slot& slot = m_slots[known - 1];
            return slot.state == State::Done && depth - 1 + slot.height <= BinaryPropertyList::MaxDepth;
        }
        if (depth > BinaryPropertyList::MaxDepth)
            return false;
        m_slots.emplace_back();
        size_t self = m_slots.size() - 1;
        m_slotOf[size_t(index)] = uint32_t(m_slots.size());
        uint64_t offset = 0;
        if (!readBigEndian(m_p, m_n, m_table + index * m_offsetSize, m_offsetSize, offset))
            return false;
        auto shape = shapeAt(m_p, m_n, offset, m_refSize);
        if (!shape)
            return false;
        uint64_t height = 1, nodes = 1, textBytes = 0;
        Value value;
        if (shape->refs) {
            // The children's slots, in the order of the references.
            std::vector<size_t> children(size_t(shape->refs));
            for (size_t i = 0; i < children.size(); ++i) {
                uint64_t child = 0;
                if (!readBigEndian(m_p, m_n, shape->body + i * m_refSize, m_refSize, child) ||
                    child >= m_count || !decode(child, depth + 1))
                    return false;
                children[i] = m_slotOf[size_t(child)] - 1;
                const Slot& decoded = m_slots[children[i]];
                height = std::max<uint64_t>(height, decoded.height + 1u);
                nodes += decoded.nodes;
                textBytes += decoded.textBytes;
                if (nodes > m_nodeLimit || textBytes > m_textLimit)
                    return false;
            }
            if (shape->kind == Dict) {
                std::vector<Dictionary::Entry> entries;
                entries.reserve(size_t(shape->count));
                for (size_t i = 0; i < size_t(shape->count); ++i) {
                    const Value& key = m_slots[children[i]].value;
                    if (!key.isString())
                        return false;
                    entries.emplace_back(key.string(), m_slots[children[size_t(shape->count) + i]].value);
                }
                value = Value(Dictionary(std::move(entries)));
            } else {
                Array items;
                items.reserve(children.size());
                for (size_t child : children)
                    items.push_back(m_slots[child].value);
                value = Value(std::move(items));
            }
        } else if (shape->kind == List || shape->kind == Set) {
            value = Value(Array());
        } else if (shape->kind == Dict) {
            value = Value(Dictionary());
        } else if (!leaf(*shape, value)) {
            return false;
        }
        if (value.isString())
            textBytes += value.string().size();
        if (textBytes > m_textLimit)
            return false;
        m_slots[self] = Slot{State::Done, uint16_t(height), nodes, textBytes, std::move(value)};
        return true;
    }

    bool leaf(const Shape& s, Value& out) const
    {
        const uint8_t* body = m_p + s.body;
        uint64_t bits = 0;
        switch (s.kind) {
        case Simple:
            if (s.info == 0)
                return false; // a list has no null
            out = Value(s.info == (kTrue & 0xF));
            return true;
        case Integer: {
            if (s.count <= 8) {
                readBigEndian(m_p, m_n, s.body, size_t(s.count), bits);
                // One to four bytes are unsigned, eight are signed: both fit 64 signed bits.
                out = Value(int64_t(bits));
                return true;
            }
            uint64_t high = 0;
            readBigEndian(m_p, m_n, s.body, 8, high);
            readBigEndian(m_p, m_n, s.body + 8, 8, bits);
            if (high == 0)
                out = bits > uint64_t(INT64_MAX) ? Value::unsignedNumber(bits) : Value(int64_t(bits));
            else if (high == UINT64_MAX && bits > uint64_t(INT64_MAX))
                out = Value(int64_t(bits));
            else
                return false; // beyond 64 bits
            return true;
        }
        case Real:
            readBigEndian(m_p, m_n, s.body, size_t(s.count), bits);
            out = s.count == 4 ? Value(double(std::bit_cast<float>(uint32_t(bits))))
                               : Value(std::bit_cast<double>(bits));
            return true;
        case DateKind: {
            readBigEndian(m_p, m_n, s.body, 8, bits);
            double seconds = std::bit_cast<double>(bits);
            if (!std::isfinite(seconds))
                return false;
            out = Value(Date::fromReferenceDate(seconds));
            return true;
        }
        case Bytes:
            out = Value(Data(body, size_t(s.count)));
            return true;
        case Ascii: {
            // Meant to hold ASCII only; UTF-8 from a careless writer is taken as it is.
            std::string text(reinterpret_cast<const char*>(body), size_t(s.count));
            if (!isValidUTF8(text))
                return false;
            out = Value(std::move(text));
            return true;
        }
        case Utf16: {
            auto text = textOfUtf16(body, s.count);
            if (!text)
                return false;
            out = Value(std::move(*text));
            return true;
        }
        case Uid:
            if (s.count > 8 || !readBigEndian(m_p, m_n, s.body, size_t(s.count), bits) ||
                bits > uint64_t(INT64_MAX))
                return false;
            // Archives read UIDs as a dictionary {"CF$UID": n}, as the platform shows them.
            out = Value(Dictionary{{"CF$UID", Value(int64_t(bits))}});
            return true;
        default:
            return false;
        }
    }

    const uint8_t* m_p;
    size_t m_n;
    size_t m_offsetSize = 0;
    size_t m_refSize = 0;
    uint64_t m_count = 0;
    uint64_t m_table = 0;
    uint64_t m_nodeLimit = 0;
    uint64_t m_textLimit = 0;
    // Per object: its slot + 1 once decoding it began, else 0. Only objects reached get a slot.
    std::vector<uint32_t> m_slotOf;
    std::vector<Slot> m_slots;
};

// Puts fragments into one list: numbers their objects from a base, gives every reference
// the list's width and keeps the offset table.
class Layout {
public:
    // `bytes`: the fragments' bytes and the top object's references.
    Layout(uint64_t objects, size_t bytes)
        : m_objects(objects), m_refSize(widthFor(objects)), m_out(kMagic.begin(), kMagic.end())
    {
        // Room for everything at once (offsets take at most 8 bytes), so the list is never
        // copied while it grows.
        m_out.reserve(kMagic.size() + bytes + size_t(objects) * 8 + kTrailerSize + 16);
        m_offsets.reserve(size_t(objects));
    }

    // A dictionary whose entries are the given key and value objects.
    void dictionary(const std::vector<std::pair<uint64_t, uint64_t>>& entries)
    {
        m_offsets.push_back(m_out.size());
        std::string marker;
        appendMarker(marker, Dict, entries.size());
        m_out.insert(m_out.end(), marker.begin(), marker.end());
        for (const auto& entry : entries)
            appendBigEndian(m_out, entry.first, m_refSize);
        for (const auto& entry : entries)
            appendBigEndian(m_out, entry.second, m_refSize);
    }

    void fragment(const std::string& bytes, uint32_t objects, uint64_t base)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        uint64_t pos = 0;
        for (uint32_t k = 0; k < objects; ++k) {
            // Fragments are our own encoding: their shapes are known to be sound.
            Shape s = *shapeAt(p, bytes.size(), pos, kFragmentRefSize);
            m_offsets.push_back(m_out.size());
            m_out.insert(m_out.end(), p + pos, p + (s.refs ? s.body : s.end));
            for (uint64_t r = 0; r < s.refs; ++r) {
                uint64_t local = 0;
                readBigEndian(p, bytes.size(), s.body + r * kFragmentRefSize, kFragmentRefSize, local);
                appendBigEndian(m_out, base + local, m_refSize);
            }
            pos = s.end;
        }
    }

    Data finish(uint64_t top)
    {
        uint64_t table = m_out.size();
        size_t offsetSize = widthFor(m_offsets.empty() ? 0 : m_offsets.back());
        for (uint64_t offset : m_offsets)
            appendBigEndian(m_out, offset, offsetSize);
        m_out.insert(m_out.end(), 6, 0);
        m_out.push_back(uint8_t(offsetSize));
        m_out.push_back(uint8_t(m_refSize));
        appendBigEndian(m_out, m_objects, 8);
        appendBigEndian(m_out, top, 8);
        appendBigEndian(m_out, table, 8);
        return Data(std::move(m_out));
    }

private:
    uint64_t m_objects;
    size_t m_refSize;
    std::vector<uint8_t> m_out;
    std::vector<uint64_t> m_offsets;
};

} // namespace

class BinaryPropertyList::Fragment::Encoder {
public:
    explicit Encoder(Fragment& into) : m_f(into) {}

    bool text(std::string_view s)
    {
        if (!isValidUTF8(s))
            return false;
        ++m_f.m_objects;
        if (std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; })) {
            appendMarker(m_f.m_bytes, Ascii, s.size());
            m_f.m_bytes.append(s);
            return true;
        }
        std::u16string units = toUTF16(s);
        appendMarker(m_f.m_bytes, Utf16, units.size());
        for (char16_t unit : units)
            appendBigEndian(m_f.m_bytes, unit, 2);
        return true;
    }

    bool value(const Value& v, int depth)
    {
        if (depth > MaxDepth)
            return false;
        switch (v.type()) {
        case Value::Type::Bool:
            ++m_f.m_objects;
            m_f.m_bytes.push_back(char(v.boolValue() ? kTrue : kFalse));
            return true;
        case Value::Type::Integer:
            if (v.isUnsignedInteger() && v.unsignedLongLongValue() > uint64_t(INT64_MAX)) {
                // Beyond the signed 64 bits: the format's 16-byte integer.
                ++m_f.m_objects;
                m_f.m_bytes.push_back(char(Integer << 4 | 4));
                appendBigEndian(m_f.m_bytes, 0, 8);
                appendBigEndian(m_f.m_bytes, v.unsignedLongLongValue(), 8);
                return true;
            }
            integer(v.longLongValue());
            return true;
        case Value::Type::Real:
            real(Real, v.doubleValue());
            return true;
        case Value::Type::Decimal: {
            Decimal d = v.decimalValue();
            if (d.isNaN())
                return false;
            if (d.isInteger() && Decimal(d.int64Value()) == d)
                integer(d.int64Value());
            else
                real(Real, d.doubleValue());
            return true;
        }
        case Value::Type::String:
            return text(v.string());
        case Value::Type::Data:
            ++m_f.m_objects;
            appendMarker(m_f.m_bytes, Bytes, v.data().length());
            m_f.m_bytes.append(v.data().view());
            return true;
        case Value::Type::Date: {
            double seconds = v.date().timeIntervalSinceReferenceDate();
            if (!std::isfinite(seconds))
                return false;
            real(DateKind, seconds);
            return true;
        }
        case Value::Type::Array: {
            const Array& items = v.array();
            size_t refs = container(List, items.size(), items.size());
            for (size_t i = 0; i < items.size(); ++i) {
                setRef(refs, i);
                if (!value(items[i], depth + 1))
                    return false;
            }
            return true;
        }
        case Value::Type::Dictionary:
            return dictionary(v.dictionary(), depth);
        default:
            return false;
        }
    }

private:
    bool dictionary(const Dictionary& d, int depth)
    {
        // {"CF$UID": n} alone is an archive's object reference.
        if (const Value& uid = d["CF$UID"]; d.size() == 1 && uid.isInteger() && uid.longLongValue() >= 0) {
            size_t width = widthFor(uint64_t(uid.longLongValue()));
            ++m_f.m_objects;
            m_f.m_bytes.push_back(char(Uid << 4 | (width - 1)));
            appendBigEndian(m_f.m_bytes, uint64_t(uid.longLongValue()), width);
            return true;
        }
        size_t refs = container(Dict, d.size(), d.size() * 2);
        size_t i = 0;
        for (const auto& [key, item] : d) {
            setRef(refs, i);
            if (!text(key))
                return false;
            setRef(refs, d.size() + i++);
            if (!value(item, depth + 1))
                return false;
        }
        return true;
    }

    void integer(int64_t n)
    {
        ++m_f.m_objects;
        // Negative numbers take eight bytes; others the fewest of one, two, four or eight.
        size_t width = n < 0 ? 8 : widthFor(uint64_t(n));
        m_f.m_bytes.push_back(char(Integer << 4 | std::countr_zero(width)));
        appendBigEndian(m_f.m_bytes, uint64_t(n), width);
    }

    void real(uint8_t kind, double d)
    {
        ++m_f.m_objects;
        m_f.m_bytes.push_back(char(kind << 4 | 3));
        appendBigEndian(m_f.m_bytes, std::bit_cast<uint64_t>(d), 8);
    }

    // Writes a container's marker and room for its references; answers where they are.
    size_t container(uint8_t kind, size_t count, size_t refs)
    {
        ++m_f.m_objects;
        appendMarker(m_f.m_bytes, kind, count);
        size_t at = m_f.m_bytes.size();
        m_f.m_bytes.append(refs * kFragmentRefSize, '\0');
        return at;
    }

    // The i-th reference of a container points at the object encoded next.
    void setRef(size_t refs, size_t i)
    {
        uint32_t index = m_f.m_objects;
        for (size_t k = 0; k < kFragmentRefSize; ++k)
            m_f.m_bytes[refs + i * kFragmentRefSize + k] =
                char(uint8_t(index >> (8 * (kFragmentRefSize - 1 - k))));
    }

    Fragment& m_f;
};

bool BinaryPropertyList::isBinary(const Data& data)
{
    return data.view().substr(0, kMagic.size()) == kMagic;
}

std::optional<Value> BinaryPropertyList::read(const Data& data)
{
    return Reader(data.bytes(), data.length()).run();
}

std::optional<BinaryPropertyList::Fragment> BinaryPropertyList::Fragment::ofValue(const Value& value)
{
    Fragment f;
    if (!Encoder(f).value(value, 1))
        return std::nullopt;
    return f;
}

std::optional<BinaryPropertyList::Fragment> BinaryPropertyList::Fragment::ofEntry(std::string_view key,
                                                                                  const Value& value)
{
    Fragment f;
    Encoder encoder(f);
    if (!encoder.text(key) || !encoder.value(value, 1))
        return std::nullopt;
    return f;
}

Data BinaryPropertyList::write(const Fragment& root)
{
    Layout layout(root.m_objects, root.m_bytes.size());
    layout.fragment(root.m_bytes, root.m_objects, 0);
    return layout.finish(0);
}

Data BinaryPropertyList::writeDictionary(const std::vector<const Fragment*>& entries)
{
    uint64_t objects = 1;
    size_t bytes = 0;
    std::vector<std::pair<uint64_t, uint64_t>> refs;
    refs.reserve(entries.size());
    for (const Fragment* entry : entries) {
        refs.emplace_back(objects, objects + 1);
        objects += entry->m_objects;
        bytes += entry->m_bytes.size();
    }
    Layout layout(objects, bytes + refs.size() * 2 * widthFor(objects));
    layout.dictionary(refs);
    for (size_t i = 0; i < entries.size(); ++i)
        layout.fragment(entries[i]->m_bytes, entries[i]->m_objects, refs[i].first);
    return layout.finish(0);
}

} // namespace Foundation
