#include "demo/zorvel/EnvelopeReader.h"

#include "platform/foundation/String.h"

#include <zlib.h>

#include <bit>
#include <cstdio>

namespace Demo::Analytics {

namespace {

constexpr uint16_t ExpectedFormat = 26;
constexpr size_t MaxTextUnits = 255;

// Reads fields front to back; the first failure stops every later read and keeps its reason.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : m_bytes(bytes) {}

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    size_t offset() const { return m_offset; }
    size_t remaining() const { return m_bytes.size() - m_offset; }

    void fail(const std::string& what, size_t at)
    {
        if (ok())
            m_error = what + " at offset " + std::to_string(at);
    }

    uint64_t unsignedField(size_t size, const char* what)
    {
        if (!ok())
            return 0;
        if (remaining() < size) {
            fail(std::string(what) + ": " + std::to_string(size) + " bytes wanted, " +
                     std::to_string(remaining()) + " left",
                 m_offset);
            return 0;
        }
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i)
            value = (value << 8) | uint8_t(m_bytes[m_offset + i]);
        m_offset += size;
        return value;
    }
    uint8_t byte(const char* what) { return uint8_t(unsignedField(1, what)); }
    uint16_t ushort(const char* what) { return uint16_t(unsignedField(2, what)); }
    int32_t int32(const char* what) { return int32_t(uint32_t(unsignedField(4, what))); }
    int64_t int64(const char* what) { return int64_t(unsignedField(8, what)); }
    float real32(const char* what) { return std::bit_cast<float>(uint32_t(unsignedField(4, what))); }
    double real64(const char* what) { return std::bit_cast<double>(unsignedField(8, what)); }

    bool boolean(const char* what)
    {
        size_t at = m_offset;
        uint8_t value = byte(what);
        if (value > 1)
            fail(std::string(what) + ": flag " + std::to_string(value) + " is neither 0 nor 1", at);
        return value == 1;
    }
    void reserved(size_t size, const char* what)
    {
        size_t at = m_offset;
        if (unsignedField(size, what) != 0)
            fail(std::string(what) + ": reserved field is not zero", at);
    }
    std::string bytes(size_t length, const char* what)
    {
        if (!ok())
            return {};
        if (remaining() < length) {
            fail(std::string(what) + ": " + std::to_string(length) + " bytes announced, " +
                     std::to_string(remaining()) + " left",
                 m_offset);
            return {};
        }
        std::string value(m_bytes.substr(m_offset, length));
        m_offset += length;
        return value;
    }
    std::string text(const char* what)
    {
        size_t at = m_offset;
        std::string value = bytes(ushort(what), what);
        if (!ok())
            return {};
        if (!Foundation::isValidUTF8(value))
            fail(std::string(what) + ": text is not UTF-8", at);
        else if (Foundation::utf16Length(value) > MaxTextUnits)
            fail(std::string(what) + ": text longer than 255 UTF-16 units", at);
        return value;
    }

private:
    std::string_view m_bytes;
    size_t m_offset = 0;
    std::string m_error;
};

Event readEvent(Cursor& in)
{
    Event event;
    event.number = in.ushort("event number");
    event.name = in.text("event name");
    uint16_t count = in.ushort("parameter count");
    for (uint16_t i = 0; i < count && in.ok(); ++i) {
        std::string key = in.text("parameter key");
        std::string value = in.text("parameter value");
        event.parameters.emplace_back(std::move(key), std::move(value));
    }
    event.startOffset = in.int64("event start offset");
    event.duration = in.int64("event duration");
    return event;
}

ErrorEntry readError(Cursor& in)
{
    ErrorEntry entry;
    entry.number = in.ushort("error number");
    entry.time = in.int64("error time");
    entry.errorId = in.text("error id");
    entry.message = in.text("error message");
    entry.exceptionText = in.text("exception text");
    size_t at = in.offset();
    entry.type = in.byte("error type");
    if (in.ok() && (entry.type < 1 || entry.type > 3))
        in.fail("error type " + std::to_string(entry.type) + " is not 1, 2 or 3", at);
    if (in.boolean("report present"))
        entry.report = in.bytes(size_t(uint32_t(in.int32("report length"))), "report");
    return entry;
}

SessionRecord readSession(Cursor& in)
{
    SessionRecord record;
    record.version = in.ushort("record version");
    record.appVersion = in.text("application version");
    record.start = in.int64("session start");
    record.length = in.int64("session length");
    record.pauseTotal = in.int64("pause total");
    record.locale = in.text("locale");
    record.timeZone = in.text("time zone");
    record.networkStatus = in.byte("network status");
    record.userId = in.text("user id");
    size_t at = in.offset();
    if (!in.boolean("location flag") && in.ok())
        in.fail("location flag is not 1", at);
    record.latitude = in.real64("latitude");
    record.longitude = in.real64("longitude");
    record.accuracy = in.real32("accuracy");
    record.pageViews = in.int32("page views");
    record.deviceFlags[0] = uint8_t(in.boolean("first device flag"));
    record.deviceFlags[1] = uint8_t(in.boolean("second device flag"));
    record.gender = in.byte("gender");
    if (in.boolean("age present"))
        record.birthYear = in.int64("birth year");
    uint16_t names = in.ushort("event name count");
    for (uint16_t i = 0; i < names && in.ok(); ++i) {
        std::string name = in.text("event count name");
        int32_t count = in.int32("event count");
        record.eventCounts.emplace_back(std::move(name), count);
    }
    uint16_t events = in.ushort("logged event count");
    for (uint16_t i = 0; i < events && in.ok(); ++i)
        record.events.push_back(readEvent(in));
    record.eventLogComplete = in.boolean("event log complete");
    record.errorTotal = in.int32("error total");
    uint16_t errors = in.ushort("error entry count");
    for (uint16_t i = 0; i < errors && in.ok(); ++i)
        record.errors.push_back(readError(in));
    in.reserved(2, "reserved after errors");
    in.reserved(2, "reserved at record end");
    return record;
}

} // namespace

size_t Envelope::eventCount() const
{
    size_t count = 0;
    for (const SessionRecord& session : sessions)
        count += session.events.size();
    return count;
}

size_t Envelope::errorCount() const
{
    size_t count = 0;
    for (const SessionRecord& session : sessions)
        count += session.errors.size();
    return count;
}

ReadResult readEnvelope(std::string_view bytes)
{
    if (bytes.size() < 4)
        return {std::nullopt, "envelope of " + std::to_string(bytes.size()) + " bytes has no checksum"};
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    uint32_t computed = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));

    Cursor in(bytes);
    Envelope envelope;
    envelope.formatVersion = in.ushort("format version");
    if (in.ok() && envelope.formatVersion != ExpectedFormat)
        in.fail("format version " + std::to_string(envelope.formatVersion) + " is not 26", 0);
    in.reserved(2, "reserved after format");
    envelope.imageCacheTime = in.int64("image cache time");
    uint16_t images = in.ushort("cached image count");
    for (uint16_t i = 0; i < images && in.ok(); ++i) {
        size_t at = in.offset();
        if (in.byte("cached image marker") != 1 && in.ok())
            in.fail("cached image marker is not 1", at);
        envelope.cachedImages.push_back(in.int64("cached image id"));
    }
    envelope.deviceFamily = in.ushort("device family");
    envelope.agentVersion = in.ushort("agent version");
    envelope.sentAt = in.int64("sent at");
    envelope.apiKey = in.text("API key");
    envelope.appVersion = in.text("application version");
    uint16_t identifiers = in.ushort("identifier count");
    if (in.ok() && identifiers > 4)
        in.fail("identifier count " + std::to_string(identifiers) + " is above 4", in.offset() - 2);
    for (uint16_t i = 0; i < identifiers && in.ok(); ++i) {
        size_t at = in.offset();
        Identifier identifier;
        identifier.kind = in.ushort("identifier kind");
        if (identifier.kind == 7 || identifier.kind == 6)
            identifier.value = in.text("identifier");
        else if (identifier.kind == 2 || identifier.kind == 4)
            identifier.value = in.bytes(in.ushort("identifier length"), "identifier");
        else if (in.ok())
            in.fail("identifier kind " + std::to_string(identifier.kind) + " is unknown", at);
        envelope.identifiers.push_back(std::move(identifier));
    }
    in.reserved(1, "reserved after identifiers");
    envelope.firstUse = in.int64("first use");
    envelope.sessionStart = in.int64("session start");
    uint16_t properties = in.ushort("device property count");
    for (uint16_t i = 0; i < properties && in.ok(); ++i) {
        std::string name = in.text("device property name");
        std::string value = in.text("device property value");
        envelope.deviceProperties.emplace_back(std::move(name), std::move(value));
    }
    in.reserved(2, "reserved after device properties");
    if (in.boolean("push token present"))
        envelope.pushToken = in.text("push token");
    uint16_t options = in.ushort("launch option count");
    for (uint16_t i = 0; i < options && in.ok(); ++i) {
        std::string key = in.text("launch option key");
        uint16_t count = in.ushort("launch option element count");
        std::vector<std::string> elements;
        for (uint16_t k = 0; k < count && in.ok(); ++k)
            elements.push_back(in.text("launch option element"));
        envelope.launchOptions.emplace_back(std::move(key), std::move(elements));
    }
    uint16_t sessions = in.ushort("session record count");
    for (uint16_t i = 0; i < sessions && in.ok(); ++i)
        envelope.sessions.push_back(readSession(in));
    if (in.ok() && in.offset() != body.size())
        in.fail(in.offset() < body.size()
                    ? std::to_string(body.size() - in.offset()) + " bytes follow the last session record"
                    : std::string("the last session record runs into the checksum"),
                in.offset());
    envelope.checksum = uint32_t(in.int32("checksum"));
    if (!in.ok())
        return {std::nullopt, in.error()};
    if (envelope.checksum != computed) {
        char text[64];
        std::snprintf(text, sizeof text, "checksum %08x does not match the bytes' %08x", envelope.checksum,
                      computed);
        return {std::nullopt, text};
    }
    return {std::move(envelope), {}};
}

} // namespace Demo::Analytics
