// The demo collector's reader of analytics report envelopes: big-endian fields, session
// records back to back, a CRC-32 trailer. It is written from the format alone and shares no
// code with the agent's writers, so a test that reads the agent's uploads with it checks the
// writers against an independent reading. Anything malformed (a short field, a flag that is
// neither 0 nor 1, a non-zero reserved field, a text that is not UTF-8 or longer than 255
// UTF-16 units, a bad checksum, bytes after the checksum) is refused with a reason.
//
//     Demo::Analytics::ReadResult result = Demo::Analytics::readEnvelope(body);
//     if (result.envelope) ... else log(result.error);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Demo::Analytics {

struct Event {
    uint16_t number = 0;
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
    int64_t startOffset = 0; // milliseconds from the session's start
    int64_t duration = 0;    // milliseconds; 0 for untimed or open events
};

struct ErrorEntry {
    uint16_t number = 0;
    int64_t time = 0; // milliseconds since 1970
    std::string errorId;
    std::string message;
    std::string exceptionText;
    uint8_t type = 0; // 1 error object, 2 exception, 3 crash report
    std::optional<std::string> report;
};

struct SessionRecord {
    uint16_t version = 0;
    std::string appVersion;
    int64_t start = 0;
    int64_t length = 0; // -1 for a session that never finished
    int64_t pauseTotal = 0;
    std::string locale;
    std::string timeZone;
    uint8_t networkStatus = 0;
    std::string userId;
    double latitude = 0;
    double longitude = 0;
    float accuracy = 0;
    int32_t pageViews = 0;
    uint8_t deviceFlags[2] = {0, 0};
    uint8_t gender = 0xFF;
    std::optional<int64_t> birthYear;
    std::vector<std::pair<std::string, int32_t>> eventCounts;
    std::vector<Event> events;
    bool eventLogComplete = false;
    int32_t errorTotal = 0;
    std::vector<ErrorEntry> errors; // the kept errors, then the crash entry when there is one
};

struct Identifier {
    uint16_t kind = 0; // 7 advertising, 6 vendor (texts); 2 and 4 hardware-based (bytes)
    std::string value; // the text, or the raw bytes
};

struct Envelope {
    uint16_t formatVersion = 0;
    int64_t imageCacheTime = 0;
    std::vector<int64_t> cachedImages;
    uint16_t deviceFamily = 0;
    uint16_t agentVersion = 0;
    int64_t sentAt = 0;
    std::string apiKey;
    std::string appVersion;
    std::vector<Identifier> identifiers;
    int64_t firstUse = 0;
    int64_t sessionStart = 0;
    std::vector<std::pair<std::string, std::string>> deviceProperties;
    std::optional<std::string> pushToken;
    std::vector<std::pair<std::string, std::vector<std::string>>> launchOptions;
    std::vector<SessionRecord> sessions;
    uint32_t checksum = 0;

    size_t eventCount() const;
    size_t errorCount() const;
};

struct ReadResult {
    std::optional<Envelope> envelope;
    std::string error; // why it was refused, naming the field and its offset
};

ReadResult readEnvelope(std::string_view bytes);

} // namespace Demo::Analytics
