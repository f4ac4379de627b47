#include "sdk/zorvel/ZorvelUtil.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RepeatedLineLimiter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UUID.h"
#include "platform/runtime/Class.h"
#include "platform/services/IdentifierManager.h"
#include "platform/system/Crypto.h"
#include "platform/system/Sysctl.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <array>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> s_debugLog{false};
std::atomic<bool> s_showErrors{false};

constexpr const char* kDashes = "Zorvel: -----------------------------------------";

bool printsCaught()
{
    return s_debugLog.load() && s_showErrors.load();
}

constexpr uint32_t kIdentifierDivisorComplement = 0x4D8CCA67;

std::array<uint32_t, 256>& checksumTable()
{
    static std::array<uint32_t, 256> s_table{};
    return s_table;
}

std::once_flag s_checksumTableOnce;

// The link-layer address of "en0" as text, or empty.
std::string hardwareAddressText()
{
    return System::hardwareAddressText("en0").value_or(std::string());
}

int statusBarOrientation()
{
    return UIKit::Application::sharedApplication()->statusBarOrientation();
}

bool namedIs(const std::optional<std::string>& name, std::string_view wanted)
{
    return Foundation::compare(*name, wanted, Foundation::CaseInsensitiveSearch) ==
           Foundation::ComparisonResult::Same;
}

} // namespace

// MARK: logging and caught failures

void ZorvelUtil::setDebugLogEnabled(bool enabled)
{
    s_debugLog = enabled;
}

bool ZorvelUtil::isDebugLogEnabled()
{
    return s_debugLog.load();
}

void ZorvelUtil::setShowErrorInLogEnabled(bool enabled)
{
    s_showErrors = enabled;
}

bool ZorvelUtil::isShowErrorInLogEnabled()
{
    return s_showErrors.load();
}

namespace {

Foundation::RepeatedLineLimiter& agentLog()
{
    static Foundation::NoDestructor<Foundation::RepeatedLineLimiter> limiter(
        [] { return std::string("Zorvel"); });
    return *limiter;
}

} // namespace

void ZorvelUtil::logLine(std::string_view line)
{
    agentLog().log(line);
}

size_t ZorvelUtil::droppedLogLines()
{
    return agentLog().droppedInAll();
}

void ZorvelUtil::handleException(const Foundation::Exception& exception)
{
    if (!printsCaught())
        return;
    ZorvelUtil::log("Zorvel: Caught Exception in Zorvel Analytics Code");
    ZorvelUtil::log(kDashes);
    ZorvelUtil::log("Zorvel: Name:%@ Reason:%@", exception.name(), exception.reason());
    ZorvelUtil::log("Zorvel: %@", Foundation::Value(exception.userInfo()));
}

void ZorvelUtil::handleException(const Foundation::Error& error)
{
    if (!printsCaught())
        return;
    ZorvelUtil::log("Zorvel: Caught Error in Zorvel Analytics Code");
    ZorvelUtil::log(kDashes);
    ZorvelUtil::log("Zorvel: Code:%d Domain:%@", int(error.code()), error.domain());
    ZorvelUtil::log("Zorvel: %@", Foundation::Value(error.userInfo()));
}

void ZorvelUtil::handleException(const Foundation::Value& object)
{
    if (!printsCaught())
        return;
    ZorvelUtil::log("Zorvel: Caught Error in Zorvel Analytics Code");
    ZorvelUtil::log("Zorvel: %@", object);
}

void ZorvelUtil::handleCurrentException()
{
    try {
        throw;
    } catch (const Foundation::Exception& exception) {
        handleException(exception);
    } catch (const std::exception& other) {
        // A failure of the C++ library (allocation, a bad access caught by a check): what it says.
        handleException(Foundation::Value(std::string(other.what())));
    } catch (...) {
        handleException(Foundation::Value(std::string("unknown exception")));
    }
}

bool ZorvelUtil::theAppIsActive()
{
    auto state = UIKit::Application::sharedApplication()->applicationState();
    if (state == UIKit::ApplicationState::Background || state == UIKit::ApplicationState::Inactive) {
        debugLog("ZorvelSession: The App is not active");
        return false;
    }
    return true;
}

// MARK: orientation and screen

std::optional<std::string> ZorvelUtil::getOrientationStrFromInterfaceOrientation(int orientation)
{
    switch (orientation) {
    case 1:
        return "portrait";
    case 2:
        return "portraitUpsideDown";
    case 3:
        return "landscapeRight";
    case 4:
        return "landscapeLeft";
    default:
        return std::nullopt;
    }
}

std::string ZorvelUtil::getCanvasOrientation()
{
    int orientation = statusBarOrientation();
    if (orientation == 3)
        return "landscapeRight";
    if (orientation == 4)
        return "landscapeLeft";
    if (orientation == 2)
        return "portraitUpsideDown";
    return "portrait";
}

bool ZorvelUtil::canvasInLandscape()
{
    return canvasInLandscapeRight() || canvasInLandscapeLeft();
}

bool ZorvelUtil::canvasInLandscapeRight()
{
    return statusBarOrientation() == 3;
}

bool ZorvelUtil::canvasInLandscapeLeft()
{
    return statusBarOrientation() == 4;
}

bool ZorvelUtil::canvasInPortraitUpsideDown()
{
    return statusBarOrientation() == 2;
}

bool ZorvelUtil::canvasInLandscape(const std::optional<std::string>& orientation)
{
    if (!orientation)
        return canvasInLandscape();
    return namedIs(orientation, "landscapeRight") || namedIs(orientation, "landscapeLeft");
}

bool ZorvelUtil::canvasInLandscapeRight(const std::optional<std::string>& orientation)
{
    return orientation ? namedIs(orientation, "landscapeRight") : canvasInLandscapeRight();
}

bool ZorvelUtil::canvasInLandscapeLeft(const std::optional<std::string>& orientation)
{
    return orientation ? namedIs(orientation, "landscapeLeft") : canvasInLandscapeLeft();
}

bool ZorvelUtil::canvasInPortraitUpsideDown(const std::optional<std::string>& orientation)
{
    return orientation ? namedIs(orientation, "portraitUpsideDown") : canvasInPortraitUpsideDown();
}

CoreGraphics::Rect ZorvelUtil::screenBounds()
{
    return screenBounds(std::nullopt);
}

CoreGraphics::Rect ZorvelUtil::screenBounds(const std::optional<std::string>& orientation)
{
    CoreGraphics::Rect bounds = UIKit::Screen::mainScreen()->bounds();
    double width = bounds.size.width;
    double height = bounds.size.height + 0.1;
    if (canvasInLandscape(orientation))
        std::swap(width, height);
    return CoreGraphics::Rect(0, 0, width, height);
}

int ZorvelUtil::currentInterfaceOrientation()
{
    int device = UIKit::Device::currentDevice()->orientation();
    if (device >= 1 && device <= 4)
        return device;
    return statusBarOrientation();
}

bool ZorvelUtil::viewIsVisible(const std::shared_ptr<UIKit::View>& view)
{
    try {
        auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
        if (!view || !keyWindow || view->window() != keyWindow || view->isHidden())
            return false;
        CoreGraphics::Rect inWindow = view->convertRectToView(view->bounds(), keyWindow);
        return keyWindow->bounds().contains(inWindow.center());
    } catch (...) {
        handleCurrentException();
        return false;
    }
}

bool ZorvelUtil::isKeyWindowAlertView()
{
    auto keyWindow = UIKit::Application::sharedApplication()->keyWindow();
    if (!keyWindow)
        return false;
    std::string_view name = keyWindow->className();
    for (const char* alertClass : {"_UIAlertNormalizingOverlayWindow", "_UIAlertOverlayWindow"})
        if (Runtime::classNamed(alertClass) && name == alertClass)
            return true;
    return false;
}

void ZorvelUtil::removeViewFromSuperview(const std::shared_ptr<UIKit::View>& view)
{
    if (view)
        view->removeFromSuperview();
}

// MARK: device and OS facts

bool ZorvelUtil::isIPad()
{
    return UIKit::Device::currentDevice()->userInterfaceIdiom() == UIKit::UserInterfaceIdiom::Pad;
}

int32_t ZorvelUtil::systemVersionAsInteger(std::string_view version)
{
    std::vector<std::string> parts = Foundation::componentsSeparatedByString(version, ".");
    int32_t number = 0;
    const int32_t weights[3] = {10000, 100, 1};
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        number += Foundation::intValue(parts[i]) * weights[i];
    return number;
}

int32_t ZorvelUtil::getSystemVersionAsAnInteger()
{
    static std::mutex s_mutex;
    static int32_t s_version = 0;
    std::lock_guard lock(s_mutex);
    if (s_version == 0)
        s_version = systemVersionAsInteger(UIKit::Device::currentDevice()->systemVersion());
    return s_version;
}

std::string ZorvelUtil::devicePlatform()
{
    return System::sysctlString("hw.machine").value_or(std::string());
}

int32_t ZorvelUtil::deviceMemory()
{
    auto bytes = System::sysctlInt("hw.physmem");
    return bytes ? int32_t(uint32_t(*bytes) / 1048576u) : 0;
}

int32_t ZorvelUtil::deviceCPUFrequency()
{
    auto hertz = System::sysctlInt("hw.cpufrequency");
    return hertz ? int32_t(*hertz) : 0;
}

Foundation::Dictionary ZorvelUtil::iTunesMetadataPlist()
{
    std::string bundlePath = Foundation::Bundle::mainBundle()->bundlePath();
    std::string path = Foundation::deletingLastPathComponent(bundlePath) + "/iTunesMetadata.plist";
    auto plist = Foundation::PropertyList::fromFile(path);
    if (!plist || !plist->isDictionary())
        return {};
    auto text = [&](const Foundation::Value& value) {
        return value.isNull() ? std::string() : value.isString() ? value.string() : value.description();
    };
    const Foundation::Value& info = (*plist)["com.apple.iTunesStore.downloadInfo"];
    Foundation::Value purchaseDate = info.isDictionary() ? info["purchaseDate"] : Foundation::Value();
    return Foundation::Dictionary{
        {"store.id", text((*plist)["itemId"])},
        {"pur.date", purchaseDate.isNull() ? Foundation::Value("") : purchaseDate},
        {"pur.price", text((*plist)["price"])},
        {"rel.date", (*plist)["releaseDate"].isNull() ? Foundation::Value("") : (*plist)["releaseDate"]}};
}

// MARK: files and folders

std::string ZorvelUtil::filePathDirectory()
{
    if (getSystemVersionAsAnInteger() < 50100)
        return Foundation::Sandbox::cachesDirectory();
    std::string folder = Foundation::Sandbox::applicationSupportDirectory() + "/ZorvelFiles";
    Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
    addSkipBackupAttributeToItemAtURL(folder);
    return folder;
}

std::string ZorvelUtil::oldFilePathDirectoryUptilAgentVersion109()
{
    if (getSystemVersionAsAnInteger() <= 50000)
        return Foundation::Sandbox::cachesDirectory();
    std::string folder = Foundation::Sandbox::libraryDirectory() + "/ZorvelFiles";
    Foundation::FileManager::defaultManager().createDirectoryAtPath(folder, true);
    return folder;
}

bool ZorvelUtil::addSkipBackupAttributeToItemAtURL(const std::string& path)
{
    if (getSystemVersionAsAnInteger() < 50001)
        return false;
    // The platform keeps the backup-exclusion byte in its own extended attribute.
    return Foundation::FileManager::defaultManager().setExcludedFromBackup(path, true);
}

// MARK: text, URL and data utilities

std::string ZorvelUtil::encodeToPercentEscapeString(std::string_view text)
{
    return Foundation::percentEscape(text, "-._~");
}

std::optional<std::string> ZorvelUtil::decodeFromPercentEscapeString(std::string_view text)
{
    return Foundation::removingPercentEscapes(text);
}

std::optional<Foundation::Dictionary>
ZorvelUtil::createParamKeysDictFromUrlParams(const std::optional<std::string>& urlParams,
                                             std::optional<std::string>* paramsHeader,
                                             std::optional<std::string>* paramsKVString)
{
    if (!urlParams) {
        if (paramsHeader)
            *paramsHeader = std::nullopt;
        if (paramsKVString)
            *paramsKVString = std::nullopt;
        return Foundation::Dictionary();
    }
    size_t mark = urlParams->find('?');
    if (mark == std::string::npos) {
        if (paramsHeader)
            *paramsHeader = *urlParams;
        return std::nullopt;
    }
    std::string query = urlParams->substr(mark + 1);
    if (paramsHeader)
        *paramsHeader = urlParams->substr(0, mark);
    if (paramsKVString)
        *paramsKVString = query;
    Foundation::Dictionary pairs;
    for (const std::string& piece : Foundation::componentsSeparatedByString(query, "&")) {
        std::vector<std::string> parts = Foundation::componentsSeparatedByString(piece, "=");
        // A piece without "=" is a key whose value is missing: the empty text.
        pairs.set(parts[0], parts.size() > 1 ? parts[1] : std::string());
    }
    return pairs;
}

Foundation::Range ZorvelUtil::zorvelRangeOfData(const std::optional<Foundation::Data>& needle,
                                                const std::optional<Foundation::Data>& haystack)
{
    Foundation::Range none{0, 0};
    if (!needle || !haystack || needle->empty() || needle->length() > haystack->length())
        return none;
    size_t found = haystack->view().find(needle->view());
    if (found == std::string_view::npos)
        return none;
    return {found, needle->length()};
}

std::optional<Foundation::Value> ZorvelUtil::convertStrToNum(std::string_view text)
{
    Foundation::NumberFormatter formatter;
    formatter.setNumberStyle(Foundation::NumberFormatter::Style::Decimal);
    return formatter.numberFromString(text);
}

bool ZorvelUtil::addToSet(std::set<std::string>& set, const std::string& object)
{
    return set.insert(object).second;
}

// MARK: checksum and file-name hash

void ZorvelUtil::generateChecksumTable()
{
    std::call_once(s_checksumTableOnce, [] {
        auto& table = checksumTable();
        for (uint32_t index = 0; index < 256; ++index) {
            uint32_t value = index;
            for (int step = 0; step < 8; ++step)
                value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
            table[index] = value;
        }
    });
}

uint32_t ZorvelUtil::dataChecksum(const void* bytes, size_t length)
{
    generateChecksumTable();
    const auto& table = checksumTable();
    const auto* in = static_cast<const uint8_t*>(bytes);
    uint32_t value = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        value = table[(value ^ in[i]) & 0xFF] ^ (value >> 8);
    return ~value;
}

uint32_t ZorvelUtil::dataChecksum(const Foundation::Data& data)
{
    return dataChecksum(data.bytes(), data.length());
}

uint32_t ZorvelUtil::fileNameHash(std::string_view text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// MARK: hashing and identifiers

Foundation::Data ZorvelUtil::hashData(const Foundation::Data& data)
{
    return System::Crypto::sha1(data);
}

std::string ZorvelUtil::hashDataToHexString(const uint8_t* bytes, size_t length)
{
    return Foundation::Data(bytes, length).hexString(false);
}

std::optional<Foundation::Data> ZorvelUtil::getMACBasedUID()
{
    std::string address = hardwareAddressText();
    if (address.empty())
        return std::nullopt;
    return System::Crypto::sha1("IPHONE" + address + devicePlatform());
}

std::optional<Foundation::Data> ZorvelUtil::getMACUID()
{
    std::string address = hardwareAddressText();
    if (address.empty())
        return std::nullopt;
    return System::Crypto::sha1(address);
}

std::optional<std::string> ZorvelUtil::getIdentifierForAdvertiser()
{
    auto managerClass = Runtime::classNamed("ASIdentifierManager");
    if (!managerClass)
        return std::nullopt;
    auto manager = std::dynamic_pointer_cast<AdSupport::IdentifierManager>(managerClass->instantiate());
    if (!manager)
        return std::nullopt;
    return manager->advertisingIdentifier();
}

std::optional<std::string> ZorvelUtil::getIdentifierForVendor()
{
    return UIKit::Device::currentDevice()->identifierForVendor();
}

std::string ZorvelUtil::generateCFUUID()
{
    return Foundation::UUID::create().UUIDString();
}

std::string ZorvelUtil::generateCFUUIDBasedUID()
{
    return "ID" + generateCFUUID();
}

uint32_t ZorvelUtil::generateCFUUIDBasedUIDChecksum(std::string_view text)
{
    // A long division of the text's bits by 2^32 - 0x4D8CCA67, kept exactly as readers of the
    // shared pasteboard compute it (including the quirk of the last step).
    size_t bits = text.size() * 8;
    if (bits < 32)
        return 0;
    uint64_t remainder = 0;
    uint32_t last = 0;
    for (size_t position = 0; position < bits; ++position) {
        uint64_t bit = (uint8_t(text[position / 8]) >> (7 - position % 8)) & 1;
        if (position < 31) {
            remainder = 2 * remainder + bit;
            continue;
        }
        uint64_t shifted = 2 * remainder + bit;
        uint64_t sum = shifted + kIdentifierDivisorComplement;
        last = uint32_t(sum);
        remainder = sum >= (uint64_t(1) << 32) ? sum - (uint64_t(1) << 32) : shifted;
    }
    return last;
}

std::string ZorvelUtil::getCFUUIDBasedUIDWithChecksum(const std::string& identifier)
{
    return identifier + Foundation::format("%08X", generateCFUUIDBasedUIDChecksum(identifier));
}

std::string ZorvelUtil::getCFUUIDBasedUIDAndStatus(int* status)
{
    auto board = UIKit::Pasteboard::pasteboardWithName(PasteboardName, true);
    board->setPersistent(true);
    int found = UIDMissing;
    if (auto data = board->dataForPasteboardType(PasteboardUIDType)) {
        std::string text = data->toString();
        if (Foundation::utf16Length(text) != 46) {
            found = UIDBadLength;
        } else {
            std::string identifier = Foundation::substringToUTF16(text, 38);
            std::string digits = Foundation::substringFromUTF16(text, 38);
            bool hex = !digits.empty();
            uint32_t value = 0;
            for (char c : digits) {
                int digit = Foundation::hexDigitValue(c);
                if (digit < 0) {
                    hex = false;
                    break;
                }
                value = value * 16 + uint32_t(digit);
            }
            if (hex && value == generateCFUUIDBasedUIDChecksum(identifier)) {
                if (status)
                    *status = UIDFound;
                return identifier;
            }
            found = UIDBadChecksum;
        }
    }
    if (status)
        *status = found;
    std::string identifier = generateCFUUIDBasedUID();
    board->setData(Foundation::Data::fromString(getCFUUIDBasedUIDWithChecksum(identifier)),
                   PasteboardUIDType);
    return identifier;
}
