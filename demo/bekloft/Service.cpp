#include "demo/bekloft/Service.h"

#include "demo/bekloft/MsgpackValue.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"

#include <httplib.h>
#include <msgpack.h>
#include <zlib.h>

#include <algorithm>

namespace Demo::Beta {

namespace {

// Inflates the zlib streams at the front of the bytes, one after another, until the bytes left do
// not begin a complete stream (the tail of the log): the inflated bytes and where the tail begins.
std::pair<std::string, size_t> inflateLeadingStreams(std::string_view bytes)
{
    std::string out;
    size_t offset = 0;
    while (offset < bytes.size()) {
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            break;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
        stream.avail_in = static_cast<uInt>(bytes.size() - offset);
        std::string inflated;
        char buffer[16384];
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            inflated.append(buffer, sizeof buffer - stream.avail_out);
            // A log is at most 16 MiB before compression.
            if (out.size() + inflated.size() > (size_t(32) << 20))
                status = Z_DATA_ERROR;
        }
        size_t left = stream.avail_in;
        inflateEnd(&stream);
        if (status != Z_STREAM_END)
            break;
        out += inflated;
        offset = bytes.size() - left;
    }
    return {out, offset};
}

// Whether every array and map in the bytes declares no more elements than bytes remain to hold
// them (each element takes at least one). msgpack-c reserves room for a container's declared
// count before reading it, so a few hostile bytes declaring four billion elements would ask
// for a hundred gigabytes; a body that passes declares at most one element per byte.
bool declaredCountsFit(std::string_view bytes)
{
    auto byteAt = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    auto bigEndian = [&](size_t at, size_t width) {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | byteAt(at + i);
        return value;
    };
    uint64_t pending = 1; // elements declared and not yet read
    size_t at = 0;
    while (pending > 0 && at < bytes.size()) {
        uint8_t type = byteAt(at++);
        --pending;
        uint64_t skip = 0, elements = 0;
        size_t width = 0; // of a length or count that follows the type byte
        bool count = false, extension = false;
        if (type <= 0x7f || type >= 0xe0 || (type >= 0xc0 && type <= 0xc3)) {
        } else if (type <= 0x8f) {
            elements = 2u * (type & 0x0f);
        } else if (type <= 0x9f) {
            elements = type & 0x0f;
        } else if (type <= 0xbf) {
            skip = type & 0x1f;
        } else if (type >= 0xc4 && type <= 0xc6) {
            width = size_t(1) << (type - 0xc4);
        } else if (type >= 0xc7 && type <= 0xc9) {
            width = size_t(1) << (type - 0xc7);
            extension = true;
        } else if (type == 0xca || type == 0xcb) {
            skip = type == 0xca ? 4 : 8;
        } else if (type >= 0xcc && type <= 0xd3) {
            skip = size_t(1) << ((type - 0xcc) & 3);
        } else if (type >= 0xd4 && type <= 0xd8) {
            skip = 1 + (size_t(1) << (type - 0xd4));
        } else if (type >= 0xd9 && type <= 0xdb) {
            width = size_t(1) << (type - 0xd9);
        } else {
            width = type == 0xdc || type == 0xde ? 2 : 4;
            count = true;
        }
        if (width) {
            if (bytes.size() - at < width)
                return false;
            uint64_t value = bigEndian(at, width);
            at += width;
            if (count)
                elements = type >= 0xde ? 2 * value : value;
            else
                skip = value + (extension ? 1 : 0);
        }
        if (skip > bytes.size() - at)
            return false;
        at += size_t(skip);
        pending += elements;
        if (pending > bytes.size() - at)
            return false;
    }
    return true;
}

void packString(msgpack_packer* packer, std::string_view text)
{
    msgpack_pack_str(packer, text.size());
    msgpack_pack_str_body(packer, text.data(), text.size());
}

void packValue(msgpack_packer* packer, const Foundation::Value& value)
{
    if (value.isString())
        packString(packer, value.stringValue());
    else if (value.isBool())
        msgpack_pack_int32(packer, value.boolValue() ? 1 : 0);
    else if (value.isReal() || value.isDecimal())
        msgpack_pack_double(packer, value.doubleValue());
    else if (value.isNumber())
        msgpack_pack_int64(packer, value.integerValue());
    else
        msgpack_pack_nil(packer);
}

// The update offer as the switch takes it: the offer's texts and "force_upgrade" as a number, and
// no other key (the handshake's own keys, such as "valid", would be packed a second time).
constexpr const char* OfferTexts[] = {"version",   "title",        "release_notes", "company_name",
                                      "plist_url", "release_date", "size"};
constexpr const char* OfferSwitchTakes =
    "a JSON object, the update offer of later handshakes (the texts version, title, release_notes, "
    "company_name, plist_url, release_date and size, and force_upgrade as a number), or nothing for none";

// What keeps the object from being an offer, naming the field; empty when it is one.
std::string offerFault(const Foundation::Dictionary& offer)
{
    for (const auto& [key, value] : offer) {
        bool text = std::find(std::begin(OfferTexts), std::end(OfferTexts), std::string_view(key)) !=
                    std::end(OfferTexts);
        if (text && !value.isString())
            return "\"" + key + "\" is not a text";
        if (key == "force_upgrade" && !(value.isInteger() || value.isReal() || value.isDecimal()))
            return "\"force_upgrade\" is not a number";
        if (!text && key != "force_upgrade")
            return "\"" + key + "\" is no field of the offer";
    }
    return {};
}

std::string hostLabel(const std::string& host)
{
    return host.empty() ? "(no host)" : host.substr(0, host.find(':'));
}

} // namespace

std::optional<Foundation::Value> decodeDocument(std::string_view bytes)
{
    if (!declaredCountsFit(bytes))
        return std::nullopt;
    msgpack_unpacked result;
    msgpack_unpacked_init(&result);
    size_t offset = 0;
    auto status = msgpack_unpack_next(&result, bytes.data(), bytes.size(), &offset);
    std::optional<Foundation::Value> value;
    if (status == MSGPACK_UNPACK_SUCCESS && offset == bytes.size())
        value = valueOf(result.data);
    msgpack_unpacked_destroy(&result);
    return value;
}

std::optional<Foundation::Array> unpackSessionLog(std::string_view raw)
{
    // The .ulog header (dd and the count of every entry), the .zlog streams, then the tail.
    if (raw.size() < 5 || static_cast<uint8_t>(raw[0]) != 0xdd)
        return std::nullopt;
    std::string_view header = raw.substr(0, 5);
    std::string_view rest = raw.substr(5);
    auto [inflated, tail] = inflateLeadingStreams(rest);
    std::string joined = std::string(header) + inflated + std::string(rest.substr(tail));
    if (auto value = decodeDocument(joined); value && value->isArray())
        return value->array();
    return std::nullopt;
}

void Service::registerRoutes(httplib::Server& server, bool)
{
    server.Post("/quillmark/1.0/tokens.mpack",
                [this](const httplib::Request& request, httplib::Response& response) {
                    Answer answer = receiveHandshake(request.body, request.get_header_value("Host"));
                    Foundation::log("%s", answer.logLine);
                    response.status = answer.status;
                    response.set_content(answer.body, "application/x-msgpack");
                });
    server.Post("/quillmark/1.0/sessions.mpack",
                [this](const httplib::Request& request, httplib::Response& response) {
                    Answer answer = receiveQueueFile(request.body, request.get_header_value("Host"));
                    Foundation::log("%s", answer.logLine);
                    response.status = answer.status;
                    response.set_content(answer.body, "text/plain");
                });
    server.Post(switchPath("offer"), [this](const httplib::Request& request, httplib::Response& response) {
        if (Foundation::trim(request.body).empty()) {
            setUpdateOffer(std::nullopt);
            response.status = 204;
            return;
        }
        auto offer = Foundation::JSONSerialization::JSONObjectWithData(
            Foundation::Data::fromString(request.body), 0, nullptr);
        if (!offer || !offer->isDictionary())
            return refuseSwitch(response, OfferSwitchTakes);
        if (std::string fault = offerFault(offer->dictionary()); !fault.empty())
            return refuseSwitch(response, std::string(OfferSwitchTakes) + ": " + fault);
        setUpdateOffer(offer->dictionary());
        response.status = 204;
    });
    server.Post(switchPath("valid"), [this](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        if (text != "0" && text != "1" && !text.empty())
            return refuseSwitch(response, "0 or 1, whether later handshakes find the token valid, or "
                                          "nothing for 1");
        setTokenValid(text != "0");
        response.status = 204;
    });
    server.Post(switchPath("status"), [this](const httplib::Request& request, httplib::Response& response) {
        std::string text = Foundation::trim(request.body);
        std::optional<int64_t> status = Foundation::exactIntegerValue(text);
        if (!text.empty() && (!status || *status < 100 || *status > 599))
            return refuseSwitch(response, "an HTTP status from 100 to 599 for every later upload, or "
                                          "nothing for 200");
        setUploadStatus(status ? int(*status) : 200);
        response.status = 204;
    });
}

Service::Answer Service::receiveHandshake(std::string_view body, const std::string& host)
{
    auto document = decodeDocument(body);
    bool readable = document && document->isDictionary() &&
                    document->dictionary().get("device_info").isDictionary() &&
                    document->dictionary().get("bundle_info").isDictionary() &&
                    document->dictionary().get("application_token").isString();
    std::lock_guard lock(m_mutex);
    if (!readable) {
        ++m_refused;
        return {400,
                {},
                "bekloft: refused handshake from " + hostLabel(host) + " (" + std::to_string(body.size()) +
                    " bytes, not a map with device_info, bundle_info and application_token)"};
    }
    const Foundation::Dictionary& map = document->dictionary();
    m_handshakes.record({host, map}, "");

    msgpack_sbuffer buffer;
    msgpack_sbuffer_init(&buffer);
    msgpack_packer packer;
    msgpack_packer_init(&packer, &buffer, msgpack_sbuffer_write);
    size_t pairs = 5 + (m_offer ? m_offer->size() : 0);
    msgpack_pack_map(&packer, pairs);
    for (const char* key : {"valid", "send_logs", "send_crashes", "send_checkpoints"}) {
        packString(&packer, key);
        msgpack_pack_int32(&packer, m_valid ? 1 : 0);
    }
    packString(&packer, "session_keep_alive_timeout");
    msgpack_pack_int32(&packer, 30);
    if (m_offer) {
        for (const auto& [key, value] : *m_offer) {
            packString(&packer, key);
            packValue(&packer, value);
        }
    }
    std::string reply(buffer.data, buffer.size);
    msgpack_sbuffer_destroy(&buffer);
    std::string line = "bekloft: handshake from " + hostLabel(host) + " token " +
                       map.get("application_token").stringValue() + " app \"" +
                       map.get("bundle_info").dictionary().get("app_name").stringValue() + "\" device " +
                       map.get("device_info").dictionary().get("device_model").stringValue() +
                       (m_valid ? ", valid" : ", token refused") +
                       (m_offer ? ", offering " + m_offer->get("version").stringValue() : std::string());
    return {200, reply, line};
}

Service::Answer Service::receiveQueueFile(std::string_view body, const std::string& host)
{
    auto document = decodeDocument(body);
    std::string reason;
    QueueFile file{host, std::string(body), {}, {}, {}, {}};
    if (!document || !document->isDictionary()) {
        reason = "not one map with its events counted";
    } else if (document->dictionary().size() != 4) {
        reason = "a map of " + std::to_string(document->dictionary().size()) + " pairs, not 4";
    } else {
        file.document = document->dictionary();
        for (const char* key : {"bundle_info", "device_info", "sdk_version"})
            if (!file.document.contains(key))
                reason = std::string("no \"") + key + "\"";
        for (const auto& [key, value] : file.document) {
            if (key != "bundle_info" && key != "device_info" && key != "sdk_version") {
                file.queueKey = key;
                if (value.isArray())
                    file.events = value.array();
                else
                    reason = "\"" + key + "\" is no array";
            }
        }
        if (reason.empty() && file.queueKey.empty())
            reason = "no queue key";
    }
    size_t logEntries = 0;
    if (reason.empty()) {
        for (const auto& event : file.events) {
            Foundation::Array entries;
            if (event.isDictionary() && event.dictionary().get("log").isString()) {
                auto unpacked = unpackSessionLog(event.dictionary().get("log").stringValue());
                if (!unpacked)
                    reason = "an event's log does not unpack";
                else
                    entries = *unpacked;
            }
            logEntries += entries.size();
            file.logs.push_back(std::move(entries));
        }
    }
    std::lock_guard lock(m_mutex);
    if (!reason.empty()) {
        ++m_refused;
        return {400,
                {},
                "bekloft: refused upload from " + hostLabel(host) + " (" + std::to_string(body.size()) +
                    " bytes): " + reason};
    }
    std::string types;
    for (const auto& event : file.events) {
        if (!types.empty())
            types += ",";
        types += event.isDictionary() ? event.dictionary().get("type").stringValue() : "?";
    }
    std::string line = "bekloft: upload from " + hostLabel(host) + " \"" + file.queueKey + "\" with " +
                       std::to_string(file.events.size()) + " events [" + types + "]" +
                       (logEntries ? ", " + std::to_string(logEntries) + " log entries" : std::string()) +
                       ", " + file.document.get("sdk_version").stringValue();
    m_files.record(std::move(file), "");
    return {m_uploadStatus,
            {},
            line + (m_uploadStatus != 200 ? " answered " + std::to_string(m_uploadStatus) : "")};
}

void Service::setUpdateOffer(std::optional<Foundation::Dictionary> offer)
{
    std::lock_guard lock(m_mutex);
    m_offer = std::move(offer);
}

void Service::setTokenValid(bool valid)
{
    std::lock_guard lock(m_mutex);
    m_valid = valid;
}

void Service::setUploadStatus(int status)
{
    std::lock_guard lock(m_mutex);
    m_uploadStatus = status;
}

std::vector<Handshake> Service::handshakes() const
{
    return m_handshakes.exchanges();
}

std::vector<QueueFile> Service::files() const
{
    return m_files.exchanges();
}

size_t Service::refusedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

bool Service::waitForHandshakes(size_t count, std::chrono::milliseconds timeout) const
{
    return m_handshakes.waitForRecorded(count, timeout);
}

bool Service::waitForFiles(size_t count, std::chrono::milliseconds timeout) const
{
    return m_files.waitForRecorded(count, timeout);
}

} // namespace Demo::Beta
