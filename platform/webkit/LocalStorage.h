// The localStorage of the application's web views: one StorageArea for each origin, which every
// page of that origin shares, in whichever web view it is shown (as on the phone), kept in the
// application's home: a file of its own for each origin in "Library/WebKit/LocalStorage"
// ("http_ads.example_80.localstorage"). Only http and https origins have one, and the pages opened
// from a file, which all share one ("file__0.localstorage").
//
// All origins' files together take StorageHomeBytes at most: a change that would take them past
// it first removes the origins used least recently (read by a page or changed: the files' times
// keep it from run to run) whose areas no page holds, whole, in one line; when that does not make
// room the change fails as past the quota.
//
// An origin's file is read when a page first asks for its area; a file that cannot be read (not
// ours, cut short, past what the quota lets an area hold) is moved aside (FileManager::
// moveItemAsideAsBroken) and said in one line, and the area starts empty. Changes are written a
// moment later (WriteDelay: a page that sets many items in a row writes its file once), the whole
// file at once, on a queue of its own, replacing the old one so that a reader, or the application's
// next start after a crash, finds the old items or the new, never a part. An area no page holds
// any longer is let go once it is written.
//
// The file: "KLS1", the number of items, then each item's key and value, each as its length and the
// bytes of the script engine's string (the lengths and the number as four bytes, the least
// significant first).
//
// Main thread only.
#pragma once

#include "platform/foundation/URL.h"
#include "platform/webkit/StorageArea.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Dispatch {
class Queue;
}

namespace WebKit {

class LocalStorage {
public:
    // How long after a change the area's file is written.
    static constexpr std::chrono::milliseconds WriteDelay{500};

    // The application's, in its home's Library (made when first asked for).
    static LocalStorage& shared();
    // Writes what the application's store has not written yet, now (nothing when no page has
    // asked for it).
    static void synchronizeShared();
    // A store in `folder` (tests), whose areas have `quotaBytes`, and whose files take `homeBytes`
    // together.
    explicit LocalStorage(std::string folder, size_t quotaBytes = StorageQuotaBytes,
                          size_t homeBytes = StorageHomeBytes);
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    // The area of the origin of the page at `documentURL` (one for all file pages); none for another
    // address of no http or https host (a page of no origin of its own has no storage).
    std::shared_ptr<StorageArea> area(const Foundation::URL& documentURL);
    // Writes every change not written yet, now, and waits until the files are written.
    void synchronize();
    // The file of the origin of the page at `documentURL`.
    std::optional<std::string> filePath(const Foundation::URL& documentURL) const;

private:
    std::shared_ptr<StorageArea> read(const std::string& path);
    void changed(const std::string& path, const std::shared_ptr<StorageArea>& area);
    void writeChanged();
    // What the files take, by path, and when each origin was last used: read from the folder once.
    struct Stored {
        size_t bytes = 0;
        std::filesystem::file_time_type used;
    };
    std::map<std::string, Stored>& stored();
    // Whether the area at `path` may take `bytes` written down: the origins used least recently
    // that no page holds are removed until all fit in the home's bound, if they must.
    bool mayStore(const std::string& path, size_t bytes);

    std::string m_folder;
    size_t m_quotaBytes;
    size_t m_homeBytes;
    std::optional<std::map<std::string, Stored>> m_stored;
    std::map<std::string, std::weak_ptr<StorageArea>> m_areas;     // by file path
    std::map<std::string, std::shared_ptr<StorageArea>> m_changed; // not written yet
    bool m_writeScheduled = false;
    std::shared_ptr<Dispatch::Queue> m_queue;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace WebKit
