// The ad fields: 25 named device and session values (numbered from 0: "fids", "av", "sid", ...,
// "uc", "unknown") that the ad request draws on and that event and action texts fill their
// "%{name}" templates from. Values are texts, optionally percent-escaped for a URL; times are
// milliseconds. Four fields read the ad log of an ad's current frame and one the event being
// fired: a caller hands those facts in (none without an ad or an event).
//
//     auto key = ZorvelFieldLookup::getStringValueForField("apik", true);
//     auto ids = ZorvelFieldLookup::getDataValuesForFieldType(ZorvelFieldLookup::Fids); // "2:" + 20 bytes...
#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ZorvelFieldLookup {
public:
    ZorvelFieldLookup() = delete;

    enum Field : int32_t {
        Fids,
        Av,
        Sid,
        So,
        Guid,
        Lid,
        Arsid,
        Arso,
        Ats,
        Apik,
        Hid,
        Eso,
        Rand,
        Lat,
        Lon,
        Acc,
        Loc,
        Tz,
        G,
        A,
        Dpl,
        Osv,
        Tdv,
        Uc,
        Unknown,
    };

    // The ad log of the ad's current frame (found by the frame's adLogGUID).
    struct AdLogFacts {
        std::optional<std::string> guid;
        int64_t logId = 0;
        int64_t requestedSessionId = 0;
    };
    // What an ad and an event give: the ad's log (none without an ad or when its log is gone),
    // the event's session start time offset (none without an event).
    struct Subject {
        std::optional<AdLogFacts> adLog;
        std::optional<int64_t> eventSessionStartTimeOffset;
    };

    // The 25 key names, in their numbers' order.
    static const std::vector<std::string>& adFieldArrayInstance();
    static std::optional<std::string> adFieldEnumToString(int32_t field);
    // 24 for none or a key not in the table.
    static int32_t adFieldStringToEnum(const std::optional<std::string>& key);

    static std::optional<std::string> getStringValueForFieldType(int32_t field, const Subject& subject,
                                                                 bool encodeForUrl);
    static std::optional<std::string> getStringValueForFieldType(int32_t field, bool encodeForUrl);
    static std::optional<std::string> getStringValueForField(const std::optional<std::string>& key,
                                                             const Subject& subject, bool encodeForUrl);
    static std::optional<std::string> getStringValueForField(const std::optional<std::string>& key,
                                                             bool encodeForUrl);
    // Field 0 only: "2:" and the MAC-based identifier's 20 bytes, "4:" and the MAC identifier's,
    // each when it exists; any other field is empty.
    static std::vector<Foundation::Data> getDataValuesForFieldType(int32_t field);
};
