// The SDK's outgoing events, kept on disk until they are uploaded. A queue is a folder of queue
// files; each file is one complete MessagePack document: a map of four pairs, the start data
// (bundle information, device information, SDK version) and the queue key with an array of the
// events appended so far, whose 32-bit count is patched in place after every append. A file is
// closed when it passes 500000 bytes, when the start data changes, on a flush, and when an event
// with an extra pair gets a file of its own. Flushing hands the closed files to the upload layer:
// files with a high-priority event first, then this launch's, then those an earlier launch left.
//
// A queue that cannot be written (a read-only cache folder, a full disk) loses its events; the
// first loss of the process is said in the log.
//
// Everything runs on the SDK queue, except bk_copy_start_network_data, which runs at crash time.
#pragma once

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BKEventManager : public Foundation::Named<BKEventManager, "BKEventManager"> {
public:
    // A file is closed once an append takes it above this size.
    static constexpr uint64_t MaxQueueFileSize = 500000;
    // "__libBekloft_v2.0.2_", a 40-digit build identifier, "__".
    static const std::string& sdkVersion();

    // The folder "BKEventManager" in the SDK cache folder, and the start data file in it.
    static std::string eventFolderPath();
    static std::string startDataPath();

    // Writes the start data file unless this process wrote it already.
    static void _ensureNetworkStartDataIsSetup();
    // The start data is written again before the next file, and every open file is closed.
    static void bustCachedNetworkStartData();
    static std::shared_ptr<BKEventManager> eventManagerWithQueueKey(const std::string& queueKey,
                                                                    std::optional<Foundation::URL> url);
    // Flushes every live manager.
    static void flush();

    BKEventManager(std::string queueKey, std::optional<Foundation::URL> url);
    ~BKEventManager() override;

    const std::optional<Foundation::URL>& url() const { return m_url; }
    void setUrl(std::optional<Foundation::URL> url) { m_url = std::move(url); }

    void enqueueObject(const Foundation::Value& event);
    // With `sendImmediately` the current file goes to the high-priority list and the manager
    // flushes.
    void enqueueObject(const Foundation::Value& event, bool sendImmediately);
    // Writes one event in a file of its own: the dictionary's entries, then `extraKey`, whose
    // value the writer appends to the descriptor (exactly one MessagePack value) and answers
    // whether it succeeded. True when the file was completed and listed for upload.
    bool enqueueDictionary(const Foundation::Dictionary& dictionary, const std::string& extraKey,
                           const std::function<bool(int fd)>& objectDataWriter);

    void _flush();
    void _endCurrentEventQueue();
    void _ensureEventQueueIsSetup();
    std::string _createNewQueueFileName() const;
    void _createNewQueueAtPath(const std::string& path, uint32_t itemCount);
    std::vector<std::string> _getOldQueuePaths() const;

    // What is waiting, for the session manager and tests.
    const std::string& queueKey() const { return m_queueKey; }
    const std::string& queueFolderPath() const { return m_queueFolderPath; }
    bool hasOpenQueue() const { return m_queue >= 0; }
    const std::string& queuePath() const { return m_queuePath; }
    uint32_t queueCount() const { return m_queueCount; }
    const std::vector<std::string>& queuePaths() const { return m_queuePaths; }
    const std::vector<std::string>& queuePathsHighPriority() const { return m_queuePathsHighPriority; }
    const std::vector<std::string>& oldQueuePaths() const { return m_oldQueuePaths; }

private:
    void closeQueue();
    // Says once per process in the log that events are being lost for want of a writable queue.
    void reportUnwritableQueue() const;
    bool appendPacked(const Foundation::Value& value);

    std::string m_queueKey;
    std::string m_queueFolderPath;
    std::optional<Foundation::URL> m_url;
    int m_queue = -1;
    std::string m_queuePath;
    uint32_t m_queueCount = 0;
    uint64_t m_queueCountOffset = 0;
    std::vector<std::string> m_queuePaths;
    std::vector<std::string> m_queuePathsHighPriority;
    std::vector<std::string> m_oldQueuePaths;
};

// Copies the start data file into `fd` (crash time: no heap; the path is built in a 1024-byte
// buffer). True when the file was found and copied.
bool bk_copy_start_network_data(int fd, const char* cachePath);
