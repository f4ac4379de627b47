// The analytics agent's utility layer, shared with the vendor's ad library that stands on it:
// the SDK-wide debug and error-display switches with the one handler for caught failures
// (and `guard`, the exception guard of every public entry), orientation and screen geometry,
// the OS version as one number, the agent's storage folder and backup exclusion, percent
// escaping and query splitting, small text and data helpers, the CRC-32 of the report
// envelope, the stable hash behind every stored file name, and the device identifiers the
// report envelope carries. Class methods only.
//
//     ZorvelUtil::guard([&] { session->recordEvent(name, parameters, timed); });
//     if (ZorvelUtil::isDebugLogEnabled())
//         ZorvelUtil::debugLog("Zorvel: setAppVersion[%@]", version);
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/String.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace UIKit {
class View;
}

class ZorvelUtil {
public:
    ZorvelUtil() = delete;

    // Pasteboard identifier record: where it lives and the statuses of reading it.
    static constexpr const char* PasteboardName = "com.zorvel.pasteboard";
    static constexpr const char* PasteboardUIDType = "com.zorvel.UID";
    enum UIDStatus : int { UIDMissing = 1, UIDFound = 2, UIDBadChecksum = 3, UIDBadLength = 4 };

    // Logging and caught failures.
    static void setDebugLogEnabled(bool enabled);
    static bool isDebugLogEnabled();
    static void setShowErrorInLogEnabled(bool enabled);
    static bool isShowErrorInLogEnabled();
    // The agent's lines. Each goes through the agent's one repeated-line limiter: a few lines
    // alike and a few dozen in all per window, the rest counted and told in one line, so that
    // whatever makes the agent (or the vendor's ad library standing on it) repeat itself
    // cannot flood the log.
    template <class... Args> static void log(std::string_view fmt, const Args&... args)
    {
        logLine(Foundation::format(fmt, args...));
    }
    static void logLine(std::string_view line);
    // Lines the limiter dropped since the process started.
    static size_t droppedLogLines();
    // Writes the line only while the debug switch is on; the arguments are formatted only then.
    template <class... Args> static void debugLog(std::string_view fmt, const Args&... args)
    {
        if (isDebugLogEnabled())
            log(fmt, args...);
    }
    // Prints what was caught, only while both switches are on.
    static void handleException(const Foundation::Exception& exception);
    static void handleException(const Foundation::Error& error);
    // Any other object: its description.
    static void handleException(const Foundation::Value& object);
    // The exception being handled in a catch block, whatever its type.
    static void handleCurrentException();
    // Runs `body`; whatever it throws goes to handleException and the call returns normally.
    template <class Body> static void guard(Body&& body)
    {
        try {
            body();
        } catch (...) {
            handleCurrentException();
        }
    }
    static bool theAppIsActive();

    // Orientation and screen (names "portrait", "portraitUpsideDown", "landscapeRight",
    // "landscapeLeft").
    static std::optional<std::string> getOrientationStrFromInterfaceOrientation(int orientation);
    static std::string getCanvasOrientation();
    static bool canvasInLandscape();
    static bool canvasInLandscapeRight();
    static bool canvasInLandscapeLeft();
    static bool canvasInPortraitUpsideDown();
    // With nothing, the same as the forms without argument.
    static bool canvasInLandscape(const std::optional<std::string>& orientation);
    static bool canvasInLandscapeRight(const std::optional<std::string>& orientation);
    static bool canvasInLandscapeLeft(const std::optional<std::string>& orientation);
    static bool canvasInPortraitUpsideDown(const std::optional<std::string>& orientation);
    static CoreGraphics::Rect screenBounds();
    static CoreGraphics::Rect screenBounds(const std::optional<std::string>& orientation);
    static int currentInterfaceOrientation();
    static bool viewIsVisible(const std::shared_ptr<UIKit::View>& view);
    static bool isKeyWindowAlertView();
    static void removeViewFromSuperview(const std::shared_ptr<UIKit::View>& view);

    // Device and OS facts.
    static bool isIPad();
    // major * 10000 + minor * 100 + patch, computed once.
    static int32_t getSystemVersionAsAnInteger();
    // The same computation for any version text.
    static int32_t systemVersionAsInteger(std::string_view version);
    static std::string devicePlatform();
    // Whole mebibytes; 0 when the kernel does not answer.
    static int32_t deviceMemory();
    // Hertz; 0 when the kernel does not answer.
    static int32_t deviceCPUFrequency();
    static Foundation::Dictionary iTunesMetadataPlist();

    // Files and folders.
    static std::string filePathDirectory();
    static std::string oldFilePathDirectoryUptilAgentVersion109();
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);

    // Text, URL and data utilities.
    static std::string encodeToPercentEscapeString(std::string_view text);
    // Nothing when the escapes do not decode to UTF-8.
    static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);
    // Splits at the first "?": the head and the query go to the outputs given; answers the
    // query's "&"-separated pairs split at "=" (nothing decoded; a piece without "=" is a key
    // with the empty value). A text without "?" answers nothing; no text, an empty dictionary.
    static std::optional<Foundation::Dictionary>
    createParamKeysDictFromUrlParams(const std::optional<std::string>& urlParams,
                                     std::optional<std::string>* paramsHeader,
                                     std::optional<std::string>* paramsKVString);
    // The first occurrence; location 0 and length 0 when there is none.
    static Foundation::Range zorvelRangeOfData(const std::optional<Foundation::Data>& needle,
                                               const std::optional<Foundation::Data>& haystack);
    static std::optional<Foundation::Value> convertStrToNum(std::string_view text);
    static bool addToSet(std::set<std::string>& set, const std::string& object);

    // The standard CRC-32 (zlib's) of the bytes; its table is filled once, thread-safely.
    static uint32_t dataChecksum(const Foundation::Data& data);
    static uint32_t dataChecksum(const void* bytes, size_t length);
    static void generateChecksumTable();

    // The one hash of a text behind the agent's stored file names (session files print it as
    // a signed 32-bit number, upload data keys as unsigned). 32-bit FNV-1a of the UTF-8 bytes:
    // it must never change, or stored files are no longer found.
    static uint32_t fileNameHash(std::string_view text);

    // Hashing and identifiers.
    static Foundation::Data hashData(const Foundation::Data& data);
    static std::string hashDataToHexString(const uint8_t* bytes, size_t length);
    static std::optional<Foundation::Data> getMACBasedUID();
    static std::optional<Foundation::Data> getMACUID();
    static std::optional<std::string> getIdentifierForAdvertiser();
    static std::optional<std::string> getIdentifierForVendor();
    static std::string generateCFUUID();
    static std::string generateCFUUIDBasedUID();
    static uint32_t generateCFUUIDBasedUIDChecksum(std::string_view text);
    static std::string getCFUUIDBasedUIDWithChecksum(const std::string& identifier);
    static std::string getCFUUIDBasedUIDAndStatus(int* status);
};
