// The demo ad server's own side of the vendor's Avro ad protocol, on libavro's generic values
// with schema texts of its own: the AdRequest the SDK posts read into its fields, and the
// demo's units written as an AdResponse. Never the SDK's reader: what the SDK sends is checked
// against an independent copy of the protocol.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Demo::ZorvelAds {

struct CapInfo {
    std::string idHash;
    int64_t serveTime = 0, expirationTime = 0;
    int32_t views = 0, newCap = 0, previousCap = 0, previousCapType = 0;
};

// Every field of an AdRequest, in wire order.
struct AdRequestFields {
    std::string apiKey, agentVersion, adSpaceName;
    int64_t sessionId = 0;
    std::vector<std::pair<int32_t, std::string>> adReportedIds; // type, raw id bytes
    float lat = 0, lon = 0;
    bool testDevice = false;
    std::vector<int32_t> bindings;
    int32_t viewWidth = 0, viewHeight = 0, screenWidth = 0, screenHeight = 0;
    std::string locale, timezone, osVersion, devicePlatform;
    int32_t adspacePlacement = 0;
    std::vector<std::pair<std::string, std::string>> keywords;
    bool refresh = false, canDoSKAppStore = false;
    int32_t networkStatus = 0;
    std::vector<CapInfo> frequencyCapInfos;
};

struct Callback {
    std::string event;
    std::vector<std::string> actions;
};
struct Frame {
    int32_t binding = 2;
    std::string display, content;
    int32_t adWidth = 0, adHeight = 0;
    std::string fix, format, alignment;
    std::vector<Callback> callbacks;
    std::string adGuid;
};
struct Unit {
    std::string adSpace;
    int64_t expiration = 0;
    std::vector<Frame> frames;
    int32_t combinable = 0;
    std::string groupId, idHash;
    int64_t serveTime = 0;
    int32_t newCap = -1, previousCap = -1, previousCapType = 0;
    int64_t expirationTime = 0;
};

// One upload of ad logs (SdkLogRequest): the events of each log.
struct LogEvent {
    std::string type;
    std::vector<std::pair<std::string, std::string>> params;
    int64_t timeOffset = 0;
};
struct AdLog {
    int64_t sessionId = 0;
    std::string adLogGUID;
    std::vector<LogEvent> events;
};
struct LogUpload {
    std::string apiKey;
    std::vector<std::pair<int32_t, std::string>> adReportedIds;
    std::vector<AdLog> logs;
    int64_t agentTimestamp = 0;
    bool testDevice = false;
};

// The upload in the body; nothing, with libavro's reason, when the body is no SdkLogRequest.
std::optional<LogUpload> readLogUpload(const std::string& body, std::string* error);
// A SdkLogResponse with the result and error texts.
std::string writeLogAnswer(const std::string& result, const std::vector<std::string>& errors);

// The request in the body; nothing, with libavro's reason, when the body is no AdRequest.
std::optional<AdRequestFields> readAdRequest(const std::string& body, std::string* error);
// The units and error texts as one AdResponse record in Avro binary.
std::string writeAdResponse(const std::vector<Unit>& units, const std::vector<std::string>& errors);
// The demo's text of the AdResponse schema (the benchmark reads with it too).
std::string responseSchemaText();
// The CRC-32 the protocol signs bodies with, as its "fm-checksum" header writes it ("%d").
std::string checksumHeader(const std::string& body);

} // namespace Demo::ZorvelAds
