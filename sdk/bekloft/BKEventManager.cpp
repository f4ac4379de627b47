#include "sdk/bekloft/BKEventManager.h"

#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKDeviceInfo.h"
#include "sdk/bekloft/BKLogFormat.h"
#include "sdk/bekloft/BKMessagePack.h"
#include "sdk/bekloft/BKMsgPack.h"
#include "sdk/bekloft/BKNetworkManager.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/detail/BKBigEndian.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/UUID.h"
#include "platform/system/AsyncSafe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace {

// A build of this SDK is named by a fixed identifier, as the version text carries one.
constexpr const char* SDKBuildIdentifier = "8c3e5a1f0b7d4e2a96c1d3f5e7a9b0c2d4e6f813";
constexpr const char* EventFolderName = "BKEventManager";
constexpr const char* StartDataFileName = "start network data.msgpack";
constexpr const char* TempFileName = "temp";

// The live managers, held without retaining them; all on the SDK queue, but a manager may be
// destroyed wherever its last holder lets go, so the set has a lock of its own.
struct EventManagerRegistry {
    std::mutex mutex;
    std::set<BKEventManager*> managers;
    bool startDataReady = false;
    // Events that cannot be kept are said once per process, not once per event.
    bool unwritableReported = false;
};

EventManagerRegistry& eventManagerRegistry()
{
    static Foundation::NoDestructor<EventManagerRegistry> s_registry;
    return *s_registry;
}

std::vector<BKEventManager*> liveManagers()
{
    std::lock_guard lock(eventManagerRegistry().mutex);
    return {eventManagerRegistry().managers.begin(), eventManagerRegistry().managers.end()};
}

bool writeWholeToQueue(int fd, const void* bytes, size_t length)
{
    return fd >= 0 && async_writen(fd, bytes, length) == ssize_t(length);
}

} // namespace

const std::string& BKEventManager::sdkVersion()
{
    static const Foundation::NoDestructor<std::string> s_version(std::string("__libBekloft_v2.0.2_") +
                                                                 SDKBuildIdentifier + "__");
    return *s_version;
}

std::string BKEventManager::eventFolderPath()
{
    return Foundation::appendingPathComponent(bk_cache_directory(), EventFolderName);
}

std::string BKEventManager::startDataPath()
{
    return Foundation::appendingPathComponent(eventFolderPath(), StartDataFileName);
}

void BKEventManager::_ensureNetworkStartDataIsSetup()
{
    {
        std::lock_guard lock(eventManagerRegistry().mutex);
        if (eventManagerRegistry().startDataReady)
            return;
    }
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(eventFolderPath(), true);
    // Four pairs are announced; the fourth (the queue key and its events) is completed in every
    // queue file.
    Foundation::Data data = BKMessagePack::packMapHeaderOnly(4)->data();
    auto appendPair = [&data](const char* key, const Foundation::Value& value) {
        if (auto packedKey = BKMessagePack::pack(Foundation::Value(key)))
            data.append(packedKey->data());
        if (auto packedValue = BKMessagePack::pack(value))
            data.append(packedValue->data());
    };
    appendPair("bundle_info", Foundation::Value(BKApplicationInformation::bundleInformation()));
    appendPair("device_info", Foundation::Value(BKDeviceInfo::deviceInformation()));
    appendPair("sdk_version", Foundation::Value(sdkVersion()));
    if (!data.writeToFile(startDataPath(), true))
        return;
    std::lock_guard lock(eventManagerRegistry().mutex);
    eventManagerRegistry().startDataReady = true;
}

void BKEventManager::bustCachedNetworkStartData()
{
    {
        std::lock_guard lock(eventManagerRegistry().mutex);
        eventManagerRegistry().startDataReady = false;
    }
    for (BKEventManager* manager : liveManagers())
        manager->_endCurrentEventQueue();
}

std::shared_ptr<BKEventManager> BKEventManager::eventManagerWithQueueKey(const std::string& queueKey,
                                                                         std::optional<Foundation::URL> url)
{
    return std::make_shared<BKEventManager>(queueKey, std::move(url));
}

void BKEventManager::flush()
{
    for (BKEventManager* manager : liveManagers())
        manager->_flush();
}

BKEventManager::BKEventManager(std::string queueKey, std::optional<Foundation::URL> url)
    : m_queueKey(std::move(queueKey)), m_url(std::move(url))
{
    _ensureNetworkStartDataIsSetup();
    m_queueFolderPath = Foundation::appendingPathComponent(eventFolderPath(), m_queueKey);
    auto& files = Foundation::FileManager::defaultManager();
    files.createDirectoryAtPath(m_queueFolderPath, true);
    // A one-event file an interrupted run left half-written is no document: it must neither be
    // uploaded nor receive the next one.
    std::string temp = Foundation::appendingPathComponent(m_queueFolderPath, TempFileName);
    if (files.fileExistsAtPath(temp))
        files.removeItemAtPath(temp);
    m_oldQueuePaths = _getOldQueuePaths();
    std::lock_guard lock(eventManagerRegistry().mutex);
    eventManagerRegistry().managers.insert(this);
}

BKEventManager::~BKEventManager()
{
    {
        std::lock_guard lock(eventManagerRegistry().mutex);
        eventManagerRegistry().managers.erase(this);
    }
    closeQueue();
}

std::vector<std::string> BKEventManager::_getOldQueuePaths() const
{
    auto& files = Foundation::FileManager::defaultManager();
    auto names = files.contentsOfDirectoryAtPath(m_queueFolderPath);
    if (!names)
        return {};
    std::vector<std::pair<double, std::string>> dated;
    for (const auto& name : *names) {
        if (Foundation::pathExtension(name) != "msgpack")
            continue;
        std::string path = Foundation::appendingPathComponent(m_queueFolderPath, name);
        double created = 0;
        if (auto attributes = files.attributesOfItemAtPath(path))
            created = (*attributes)[Foundation::FileCreationDate].date().timeIntervalSince1970();
        dated.emplace_back(created, std::move(path));
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& [created, path] : dated)
        paths.push_back(std::move(path));
    return paths;
}

std::string BKEventManager::_createNewQueueFileName() const
{
    return Foundation::appendingPathComponent(m_queueFolderPath,
                                              Foundation::UUID::create().UUIDString() + ".msgpack");
}

void BKEventManager::closeQueue()
{
    if (m_queue >= 0)
        ::close(m_queue);
    m_queue = -1;
}

void BKEventManager::_createNewQueueAtPath(const std::string& path, uint32_t itemCount)
{
    _ensureNetworkStartDataIsSetup();
    auto& files = Foundation::FileManager::defaultManager();
    closeQueue();
    files.copyItemAtPath(startDataPath(), path);
    m_queuePath = path;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        reportUnwritableQueue();
        return;
    }
    off_t end = ::lseek(fd, 0, SEEK_END);
    auto key = BKMessagePack::pack(Foundation::Value(m_queueKey));
    if (end < 0 || !key || !writeWholeToQueue(fd, key->bytes(), key->length())) {
        ::close(fd);
        reportUnwritableQueue();
        return;
    }
    m_queueCount = itemCount;
    m_queueCountOffset = uint64_t(end) + key->length();
    auto header = BKMessagePack::packArrayHeaderOnly(itemCount);
    if (!writeWholeToQueue(fd, header->bytes(), header->length())) {
        ::close(fd);
        reportUnwritableQueue();
        return;
    }
    ::fsync(fd);
    m_queue = fd;
}

void BKEventManager::reportUnwritableQueue() const
{
    {
        std::lock_guard lock(eventManagerRegistry().mutex);
        if (std::exchange(eventManagerRegistry().unwritableReported, true))
            return;
    }
    BKLogFormat("**BEKLOFT WARNING**: Events cannot be written in %@; this launch's events are lost.",
                m_queueFolderPath);
}

void BKEventManager::_ensureEventQueueIsSetup()
{
    if (m_queue >= 0)
        return;
    std::string path = _createNewQueueFileName();
    _createNewQueueAtPath(path, 0);
    if (m_queue >= 0)
        m_queuePaths.push_back(path);
}

bool BKEventManager::appendPacked(const Foundation::Value& value)
{
    auto packed = BKMessagePack::pack(value);
    return packed && writeWholeToQueue(m_queue, packed->bytes(), packed->length());
}

void BKEventManager::enqueueObject(const Foundation::Value& event)
{
    enqueueObject(event, false);
}

void BKEventManager::enqueueObject(const Foundation::Value& event, bool sendImmediately)
{
    _ensureEventQueueIsSetup();
    if (m_queue < 0)
        return;
    if (::lseek(m_queue, 0, SEEK_END) < 0 || !appendPacked(event)) {
        reportUnwritableQueue();
        return;
    }
    m_queueCount += 1;
    uint8_t header[5] = {0xdd};
    BKDetail::storeBigEndian(header + 1, m_queueCount);
    if (::pwrite(m_queue, header, sizeof header, off_t(m_queueCountOffset)) != ssize_t(sizeof header)) {
        reportUnwritableQueue();
        return;
    }
    off_t size = ::lseek(m_queue, 0, SEEK_END);
    ::fsync(m_queue);
    if (size > off_t(MaxQueueFileSize))
        closeQueue();
    if (sendImmediately) {
        auto normal = std::find(m_queuePaths.begin(), m_queuePaths.end(), m_queuePath);
        if (normal != m_queuePaths.end())
            m_queuePaths.erase(normal);
        if (std::find(m_queuePathsHighPriority.begin(), m_queuePathsHighPriority.end(), m_queuePath) ==
            m_queuePathsHighPriority.end())
            m_queuePathsHighPriority.push_back(m_queuePath);
        _flush();
    }
}

bool BKEventManager::enqueueDictionary(const Foundation::Dictionary& dictionary, const std::string& extraKey,
                                       const std::function<bool(int fd)>& objectDataWriter)
{
    auto& files = Foundation::FileManager::defaultManager();
    std::string temp = Foundation::appendingPathComponent(m_queueFolderPath, TempFileName);
    // Copying the start data never replaces a file: a leftover would take this event at its end.
    if (files.fileExistsAtPath(temp))
        files.removeItemAtPath(temp);
    _createNewQueueAtPath(temp, 1);
    bool written = false;
    if (m_queue >= 0) {
        bk_msgpack_buffer head;
        bool packed = bk_msgpack_pack_map32_header(&head, uint32_t(dictionary.size() + 1));
        written = packed && writeWholeToQueue(m_queue, head.bytes.data(), head.bytes.size());
        for (const auto& [key, value] : dictionary) {
            if (!written)
                break;
            written = appendPacked(Foundation::Value(key)) && appendPacked(value);
        }
        written = written && appendPacked(Foundation::Value(extraKey));
        written = written && objectDataWriter && objectDataWriter(m_queue);
    }
    if (written) {
        ::fsync(m_queue);
        closeQueue();
        std::string path = _createNewQueueFileName();
        if (files.moveItemAtPath(temp, path)) {
            m_queuePaths.push_back(path);
            return true;
        }
    }
    closeQueue();
    if (files.fileExistsAtPath(temp))
        files.removeItemAtPath(temp);
    return false;
}

void BKEventManager::_endCurrentEventQueue()
{
    closeQueue();
}

void BKEventManager::_flush()
{
    _endCurrentEventQueue();
    if (!m_url)
        return;
    auto network = BKNetworkManager::sharedManager();
    for (const auto& path : m_queuePathsHighPriority)
        network->sendFile(path, *m_url, Foundation::Operation::QueuePriority::High);
    for (const auto& path : m_queuePaths)
        network->sendFile(path, *m_url);
    for (const auto& path : m_oldQueuePaths)
        network->sendFile(path, *m_url, Foundation::Operation::QueuePriority::Low);
    m_queuePathsHighPriority.clear();
    m_queuePaths.clear();
    m_oldQueuePaths.clear();
}

bool bk_copy_start_network_data(int fd, const char* cachePath)
{
    static const char suffix[] = "/BKEventManager/start network data.msgpack";
    char path[1024];
    size_t length = async_strlen(cachePath);
    if (length + sizeof suffix > sizeof path)
        return false;
    async_memcpy(path, cachePath, length);
    async_memcpy(path + length, suffix, sizeof suffix);
    int source = ::open(path, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return false;
    bool copied = bk_copy_fd(fd, source) >= 0;
    ::close(source);
    return copied;
}
