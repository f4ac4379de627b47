// One upload of ad logs as the ad-log server reads it: an SdkLogRequest record (the API key, the
// device identifiers, one SdkAdLog per log with its events to be sent, the agent's timestamp and
// the test switch) in Avro binary. The ad-log store fills the record from its logs for one
// transfer and stores and posts the bytes.
//
//     AdLogRequest::Record record{apiKey, AdRequest::reportedIds(), logs, nowMs, testDevice};
//     std::optional<Foundation::Data> body = std::make_shared<AdLogRequest>()->encodeRecord(record);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AdLogRequest : public Foundation::Named<AdLogRequest, "AdLogRequest"> {
public:
    struct Event {
        std::string type; // the event's name
        std::vector<std::pair<std::string, std::string>> params;
        int64_t timeOffset = 0;
    };
    struct Log {
        int64_t sessionId = 0;
        std::string adLogGUID; // empty for a log without a GUID
        std::vector<Event> events;
    };
    // The record's fields, in wire order.
    struct Record {
        std::string apiKey;
        std::vector<std::pair<int32_t, Foundation::Data>> adReportedIds;
        std::vector<Log> sdkAdLogs;
        int64_t agentTimestamp = 0;
        bool testDevice = false;
    };

    // Takes the request schema and its record schemas (parsed once per process); false, with the
    // debug line of the first that fails.
    bool initSchema();
    // The record in Avro binary; nothing (after the debug line of what failed) when it cannot be
    // built or encoded.
    std::optional<Foundation::Data> encodeRecord(const Record& record);

private:
    bool m_schemaReady = false;
};
