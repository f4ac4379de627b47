// Packing the SDK's event maps into MessagePack documents: BKMessagePack::pack on each of
// 10,000 event maps (--events=N), one document per event as the event queue packs them, against
// msgpack-c packing the same values, each into a buffer of its own, by the same walk over the
// value tree (the type decides the form: booleans, integers in their own width with the fixed-size
// packers, doubles, strings as raws, arrays and maps). Both sides produce documents of the same size; the
// figure is events packed per second. Prints:
//   BENCH bekloft_pack ours=<events/s> msgpack_c=<events/s> ratio=<ours/baseline> unit=events_per_s
//         bytes_per_event=<n> ratio_min=<r> ratio_max=<r>
#include "bench/common/BenchSupport.h"

#include "sdk/bekloft/BKMessagePack.h"

#include <msgpack.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Foundation::Value;

// Events as the session manager records them: the session information, the type and the
// sequence number, then the event's own entries.
std::vector<Value> makeEvents(int64_t count)
{
    static const char* const types[] = {"checkpoint", "feedback_custom", "session_start", "session_end"};
    std::vector<Value> events;
    events.reserve(size_t(count));
    double start = 1765670400.125;
    for (int64_t i = 0; i < count; ++i) {
        double now = start + double(i) * 0.75;
        Foundation::Dictionary event{{"session_id", Value("0F8A5C1E-3B7D-4E2A-9C61-5D0B7E2F4A39")},
                                     {"start_time", Value(start)},
                                     {"timestamp", Value(now)},
                                     {"duration", Value(now - start)},
                                     {"type", Value(types[i % 4])},
                                     {"sequence_number", Value::unsignedNumber(uint64_t(i), 'Q')}};
        switch (i % 4) {
        case 0:
            event.set("checkpoint_id", Value("Episode list shown " + std::to_string(i % 97)));
            break;
        case 1:
            event.set("feedback_text", Value("The download stops at 40% on the series page, then resumes"));
            break;
        case 2:
            event.set("manual", Value(true));
            break;
        default:
            event.set("log", Value(Foundation::Array{}));
            break;
        }
        events.push_back(Value(std::move(event)));
    }
    return events;
}

void packWithMsgpackC(msgpack_packer* packer, const Value& value)
{
    using Type = Value::Type;
    switch (value.type()) {
    case Type::Null:
        msgpack_pack_nil(packer);
        return;
    case Type::Bool:
        value.boolValue() ? msgpack_pack_true(packer) : msgpack_pack_false(packer);
        return;
    case Type::Integer:
        switch (value.objCType()) {
        case 'c':
            msgpack_pack_fix_int8(packer, int8_t(value.longLongValue()));
            return;
        case 's':
            msgpack_pack_fix_int16(packer, int16_t(value.longLongValue()));
            return;
        case 'i':
        case 'l':
            msgpack_pack_fix_int32(packer, int32_t(value.longLongValue()));
            return;
        case 'q':
            msgpack_pack_fix_int64(packer, value.longLongValue());
            return;
        case 'C':
            msgpack_pack_fix_uint8(packer, uint8_t(value.unsignedLongLongValue()));
            return;
        case 'S':
            msgpack_pack_fix_uint16(packer, uint16_t(value.unsignedLongLongValue()));
            return;
        case 'I':
        case 'L':
            msgpack_pack_fix_uint32(packer, uint32_t(value.unsignedLongLongValue()));
            return;
        default:
            msgpack_pack_fix_uint64(packer, value.unsignedLongLongValue());
            return;
        }
    case Type::Real:
        msgpack_pack_double(packer, value.doubleValue());
        return;
    case Type::String:
        msgpack_pack_v4raw(packer, value.string().size());
        msgpack_pack_v4raw_body(packer, value.string().data(), value.string().size());
        return;
    case Type::Array:
        msgpack_pack_array(packer, value.array().size());
        for (const auto& item : value.array())
            packWithMsgpackC(packer, item);
        return;
    case Type::Dictionary:
        msgpack_pack_map(packer, value.dictionary().size());
        for (const auto& [key, item] : value.dictionary()) {
            msgpack_pack_v4raw(packer, key.size());
            msgpack_pack_v4raw_body(packer, key.data(), key.size());
            packWithMsgpackC(packer, item);
        }
        return;
    default:
        msgpack_pack_nil(packer);
        return;
    }
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Arguments arguments(argc, argv);
    int runs = arguments.runs(7);
    int64_t count = arguments.integer("events", 10000, 1, "event maps packed in one run");
    arguments.check();
    const std::vector<Value> events = makeEvents(count);

    size_t oursBytes = 0;
    size_t theirBytes = 0;
    auto ours = [&] {
        size_t bytes = 0;
        auto start = Bench::SteadyClock::now();
        for (const auto& event : events) {
            auto data = BKMessagePack::pack(event);
            bytes += data ? data->length() : 0;
        }
        double seconds = Bench::seconds(start);
        oursBytes = bytes;
        return double(count) / seconds;
    };
    auto baseline = [&] {
        size_t bytes = 0;
        auto start = Bench::SteadyClock::now();
        for (const auto& event : events) {
            msgpack_sbuffer buffer;
            msgpack_sbuffer_init(&buffer);
            msgpack_packer packer;
            msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
            packWithMsgpackC(&packer, event);
            bytes += buffer.size;
            msgpack_sbuffer_destroy(&buffer);
        }
        double seconds = Bench::seconds(start);
        theirBytes = bytes;
        return double(count) / seconds;
    };
    Bench::Comparison comparison = Bench::compare(runs, ours, baseline);
    if (oursBytes != theirBytes) {
        std::fprintf(stderr, "the two sides wrote %zu and %zu bytes\n", oursBytes, theirBytes);
        return 1;
    }
    Bench::report({.name = "bekloft_pack",
                   .baselineName = "msgpack_c",
                   .unit = "events_per_s",
                   .extras = {{"bytes_per_event", double(oursBytes) / double(count)}}},
                  comparison);
    return 0;
}
