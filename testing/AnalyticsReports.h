// Analytics report bytes worked out by hand from the report format, field by field, for the
// agent's writers and the demo collector's reader to be checked against (and to seed the
// reader's fuzzing corpus). Each table is hex with a comment per field; bytes() reads it.
// Times: the session starts at 2013-01-01 12:00:00 UTC (1357041600000 ms), errors are recorded
// at 12:00:30 (1357041630000 ms), the envelope is built at 12:01:01.5 (1357041661500 ms).
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace Testing::AnalyticsReports {

// The bytes of a table: hex digit pairs; spaces, line breaks and "|" comments to the line's end
// are ignored.
inline std::string bytes(std::string_view table)
{
    std::string out;
    int high = -1;
    bool comment = false;
    for (char c : table) {
        if (c == '\n') {
            comment = false;
            continue;
        }
        if (comment || c == ' ')
            continue;
        if (c == '|') {
            comment = true;
            continue;
        }
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            out += char(high * 16 + digit);
            high = -1;
        }
    }
    return out;
}

// An envelope for an empty list, sent from a tablet with no identifiers, push token or launch
// options.
inline constexpr std::string_view EmptyEnvelope = R"(
00 1A                       | format version 26
00 00                       | reserved
00 00 00 00 00 00 00 00     | image cache time
00 00                       | cached image count
00 08                       | device family: tablet
00 73                       | agent version 115
00 00 01 3B F5 FC 76 3C     | sent at 1357041661500
00 03 4B 45 59              | API key "KEY"
00 03 31 2E 30              | application version "1.0"
00 00                       | identifier count
00                          | reserved
00 00 01 3B F5 FB 86 00     | first use 1357041600000
00 00 01 3B F5 FB 86 00     | session start 1357041600000
00 04                       | device property count
00 0E 64 65 76 69 63 65 2E 6D 6F 64 65 6C 2E 31             | "device.model.1"
00 07 69 50 61 64 33 2C 31                                  | "iPad3,1"
00 11 64 65 76 69 63 65 2E 6F 73 2E 76 65 72 73 69 6F 6E    | "device.os.version"
00 03 36 2E 31                                              | "6.1"
00 09 73 63 72 2E 77 69 64 74 68                            | "scr.width"
00 03 37 36 38                                              | "768"
00 0A 73 63 72 2E 68 65 69 67 68 74                         | "scr.height"
00 04 31 30 32 34                                           | "1024"
00 00                       | reserved
00                          | no push token
00 00                       | launch option count
00 00                       | session record count
03 B3 C1 0F                 | CRC-32 of the 147 bytes above
)";

// A session record that never paused or ended (length -1), with no gender given (0xFF), one
// event "ab" logged 1.5 s before the session's start (offset -1500, sign-extended), two kept
// errors numbered 3 and 5, and an attached crash report DE AD BE EF: the crash entry is
// numbered 6, type 3, and the totals count it.
inline constexpr std::string_view CrashedSessionRecord = R"(
00 01                       | record version 1
00 03 31 2E 30              | application version "1.0"
00 00 01 3B F5 FB 86 00     | start 1357041600000
FF FF FF FF FF FF FF FF     | length -1: no end time
00 00 00 00 00 00 00 00     | pause total
00 05 72 75 5F 52 55        | locale "ru_RU"
00 03 55 54 43              | time zone "UTC"
00                          | network status: not reachable
00 00                       | user id ""
01                          | location flag
00 00 00 00 00 00 00 00     | latitude
00 00 00 00 00 00 00 00     | longitude
00 00 00 00                 | accuracy
00 00 00 00                 | page views
00 00                       | device flags
FF                          | gender not given
00                          | no age
00 01                       | event name count
00 02 61 62  00 00 00 01    | "ab" recorded once
00 01                       | logged event count
00 01                       | event number 1
00 02 61 62                 | name "ab"
00 00                       | no parameters
FF FF FF FF FF FF FA 24     | start offset -1500
00 00 00 00 00 00 00 00     | duration 0
01                          | event log complete
00 00 00 03                 | error total: 2 kept + the crash entry
00 03                       | error entry count
00 03                       | error number 3
00 00 01 3B F5 FB FB 30     | recorded at 1357041630000
00 01 65                    | error id "e"
00 01 6D                    | message "m"
00 03 6E 69 6C              | exception text "nil"
01                          | type 1: error object
00                          | no live report
00 05                       | error number 5
00 00 01 3B F5 FB FB 30     | recorded at 1357041630000
00 01 66                    | error id "f"
00 00                       | message ""
00 03 6E 69 6C              | exception text "nil"
02                          | type 2: exception
00                          | no live report
00 06                       | crash entry: highest number 5 plus 1
00 00 01 3B F5 FC 76 3C     | built at 1357041661500
00 00  00 00  00 00         | error id, message, exception text: empty
03                          | type 3: crash report
01                          | report present
00 00 00 04 DE AD BE EF     | the report's bytes
00 00                       | reserved
00 00                       | reserved
)";

// A session record with no kept errors and an attached crash report 01: the crash entry is
// numbered 1. No events; age given (born 1983, the first moment of 1983 UTC); male.
inline constexpr std::string_view CrashOnlySessionRecord = R"(
00 01                       | record version 1
00 03 31 2E 30              | application version "1.0"
00 00 01 3B F5 FB 86 00     | start 1357041600000
00 00 00 00 00 00 75 30     | length 30000: ended at 12:00:30
00 00 00 00 00 00 00 00     | pause total
00 05 72 75 5F 52 55        | locale "ru_RU"
00 03 55 54 43              | time zone "UTC"
00                          | network status: not reachable
00 01 75                    | user id "u"
01                          | location flag
00 00 00 00 00 00 00 00     | latitude
00 00 00 00 00 00 00 00     | longitude
00 00 00 00                 | accuracy
00 00 00 00                 | page views
00 00                       | device flags
01                          | gender: male
01                          | age present
00 00 00 5F 83 72 50 00     | born 1983: 410227200000
00 00                       | event name count
00 00                       | logged event count
01                          | event log complete
00 00 00 01                 | error total: the crash entry
00 01                       | error entry count
00 01                       | crash entry: no kept errors, so 1
00 00 01 3B F5 FC 76 3C     | built at 1357041661500
00 00  00 00  00 00         | error id, message, exception text: empty
03                          | type 3: crash report
01                          | report present
00 00 00 01 01              | the report's one byte
00 00                       | reserved
00 00                       | reserved
)";

// The envelope that carries both records, from a phone, with an advertising and a vendor
// identifier, a push token and a URL launch option.
inline constexpr std::string_view TwoRecordEnvelopeHead = R"(
00 1A                       | format version 26
00 00                       | reserved
00 00 00 00 00 00 00 00     | image cache time
00 00                       | cached image count
00 02                       | device family: phone
00 73                       | agent version 115
00 00 01 3B F5 FC 76 3C     | sent at 1357041661500
00 03 4B 45 59              | API key "KEY"
00 03 31 2E 30              | application version "1.0"
00 02                       | identifier count
00 07  00 03 41 44 31       | advertising identifier "AD1"
00 06  00 03 56 4E 31       | vendor identifier "VN1"
00                          | reserved
00 00 01 3B F5 FB 86 00     | first use 1357041600000
00 00 01 3B F5 FB 86 00     | session start 1357041600000
00 00                       | device property count
00 00                       | reserved
01  00 02 74 6B             | push token "tk"
00 01                       | launch option count
00 20 55 49 41 70 70 6C 69 63 61 74 69 6F 6E 4C 61 75 6E 63 68 4F 70 74 69 6F 6E 73 55 52 4C 4B 65 79
                            | "UIApplicationLaunchOptionsURLKey"
00 01                       | one element
00 0A 6B 3A 2F 2F 6F 70 65 6E 3F 31   | "k://open?1"
00 02                       | session record count
)";

// The CRC-32 that closes TwoRecordEnvelopeHead + CrashedSessionRecord + CrashOnlySessionRecord
// (445 bytes).
inline constexpr std::string_view TwoRecordEnvelopeChecksum = "07 F3 95 9C";

inline std::string twoRecordEnvelope()
{
    return bytes(TwoRecordEnvelopeHead) + bytes(CrashedSessionRecord) + bytes(CrashOnlySessionRecord) +
           bytes(TwoRecordEnvelopeChecksum);
}

} // namespace Testing::AnalyticsReports
