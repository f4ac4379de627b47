// The demo collector's reader of analytics report envelopes on any bytes: it ends, and an
// envelope it accepts is exactly its bytes: written back field by field from what was read, it
// gives the same bytes, checksum included. Each input is read as it is and once more with its
// CRC-32 appended, so the fuzzer gets past the checksum into the records.
#include "fuzz/FuzzSupport.h"

#include "demo/zorvel/Collector.h"
#include "demo/zorvel/EnvelopeReader.h"

#include <zlib.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace Demo::Analytics;

namespace {

class Writer {
public:
    template <class T> void number(T value)
    {
        using U = std::make_unsigned_t<T>;
        for (int i = int(sizeof(T)) - 1; i >= 0; --i)
            out += char(uint8_t(U(value) >> (8 * i)));
    }
    void text(const std::string& value)
    {
        number(uint16_t(value.size()));
        out += value;
    }
    std::string out;
};

void writeRecord(Writer& w, const SessionRecord& s)
{
    w.number(s.version);
    w.text(s.appVersion);
    w.number(s.start);
    w.number(s.length);
    w.number(s.pauseTotal);
    w.text(s.locale);
    w.text(s.timeZone);
    w.number(s.networkStatus);
    w.text(s.userId);
    w.number(uint8_t(1));
    w.number(std::bit_cast<uint64_t>(s.latitude));
    w.number(std::bit_cast<uint64_t>(s.longitude));
    w.number(std::bit_cast<uint32_t>(s.accuracy));
    w.number(s.pageViews);
    w.number(s.deviceFlags[0]);
    w.number(s.deviceFlags[1]);
    w.number(s.gender);
    w.number(uint8_t(s.birthYear.has_value()));
    if (s.birthYear)
        w.number(*s.birthYear);
    w.number(uint16_t(s.eventCounts.size()));
    for (const auto& [name, count] : s.eventCounts) {
        w.text(name);
        w.number(count);
    }
    w.number(uint16_t(s.events.size()));
    for (const Event& e : s.events) {
        w.number(e.number);
        w.text(e.name);
        w.number(uint16_t(e.parameters.size()));
        for (const auto& [key, value] : e.parameters) {
            w.text(key);
            w.text(value);
        }
        w.number(e.startOffset);
        w.number(e.duration);
    }
    w.number(uint8_t(s.eventLogComplete));
    w.number(s.errorTotal);
    w.number(uint16_t(s.errors.size()));
    for (const ErrorEntry& e : s.errors) {
        w.number(e.number);
        w.number(e.time);
        w.text(e.errorId);
        w.text(e.message);
        w.text(e.exceptionText);
        w.number(e.type);
        w.number(uint8_t(e.report.has_value()));
        if (e.report) {
            w.number(uint32_t(e.report->size()));
            w.out += *e.report;
        }
    }
    w.number(uint32_t(0));
}

std::string write(const Envelope& e)
{
    Writer w;
    w.number(e.formatVersion);
    w.number(uint16_t(0));
    w.number(e.imageCacheTime);
    w.number(uint16_t(e.cachedImages.size()));
    for (int64_t id : e.cachedImages) {
        w.number(uint8_t(1));
        w.number(id);
    }
    w.number(e.deviceFamily);
    w.number(e.agentVersion);
    w.number(e.sentAt);
    w.text(e.apiKey);
    w.text(e.appVersion);
    w.number(uint16_t(e.identifiers.size()));
    for (const Identifier& id : e.identifiers) {
        w.number(id.kind);
        w.text(id.value);
    }
    w.number(uint8_t(0));
    w.number(e.firstUse);
    w.number(e.sessionStart);
    w.number(uint16_t(e.deviceProperties.size()));
    for (const auto& [name, value] : e.deviceProperties) {
        w.text(name);
        w.text(value);
    }
    w.number(uint16_t(0));
    w.number(uint8_t(e.pushToken.has_value()));
    if (e.pushToken)
        w.text(*e.pushToken);
    w.number(uint16_t(e.launchOptions.size()));
    for (const auto& [key, elements] : e.launchOptions) {
        w.text(key);
        w.number(uint16_t(elements.size()));
        for (const std::string& element : elements)
            w.text(element);
    }
    w.number(uint16_t(e.sessions.size()));
    for (const SessionRecord& s : e.sessions)
        writeRecord(w, s);
    w.number(e.checksum);
    return w.out;
}

void check(const std::string& bytes)
{
    ReadResult result = readEnvelope(bytes);
    if (!result.envelope) {
        if (result.error.empty())
            Fuzz::fail("a refusal without a reason");
        return;
    }
    if (!result.error.empty())
        Fuzz::fail("an accepted envelope with a reason", result.error);
    if (write(*result.envelope) != bytes)
        Fuzz::fail("the envelope written back differs from the bytes read");
    if (describe(*result.envelope, bytes.size()).empty())
        Fuzz::fail("an envelope without a log line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    uint32_t crc = uint32_t(crc32(0L, data, uInt(size)));
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(uint8_t(crc >> shift));
    check(bytes);
    return 0;
}
