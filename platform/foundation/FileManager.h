// File-system operations as the platform's file manager offers them: existence tests,
// folders, copies, moves and removals, listings, item and file-system attributes, backup
// exclusion, and the sandbox's standard folders. Failures answer NO (or nothing) and, when
// the caller passes an error pointer, an error of the Cocoa domain with the platform's file
// error code, the path under "NSFilePath" and the system call's POSIX error underneath.
//
// The manager keeps no state: the shared one and private instances behave alike.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Foundation {

// Item attribute keys and values.
inline constexpr const char* FileSize = "NSFileSize";
inline constexpr const char* FileModificationDate = "NSFileModificationDate";
inline constexpr const char* FileCreationDate = "NSFileCreationDate";
inline constexpr const char* FileType = "NSFileType";
inline constexpr const char* FilePosixPermissions = "NSFilePosixPermissions";
inline constexpr const char* FileReferenceCount = "NSFileReferenceCount";
inline constexpr const char* FileOwnerAccountID = "NSFileOwnerAccountID";
inline constexpr const char* FileGroupOwnerAccountID = "NSFileGroupOwnerAccountID";
inline constexpr const char* FileSystemNumber = "NSFileSystemNumber";
inline constexpr const char* FileSystemFileNumber = "NSFileSystemFileNumber";
inline constexpr const char* FileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* FileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* FileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* FileTypeSocket = "NSFileTypeSocket";
inline constexpr const char* FileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline constexpr const char* FileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline constexpr const char* FileTypeUnknown = "NSFileTypeUnknown";

// File-system attribute keys.
inline constexpr const char* FileSystemSize = "NSFileSystemSize";
inline constexpr const char* FileSystemFreeSize = "NSFileSystemFreeSize";
inline constexpr const char* FileSystemNodes = "NSFileSystemNodes";
inline constexpr const char* FileSystemFreeNodes = "NSFileSystemFreeNodes";

// User-info keys of move and copy errors, beside "NSFilePath".
inline constexpr const char* SourceFilePathErrorKey = "NSSourceFilePathErrorKey";
inline constexpr const char* DestinationFilePathErrorKey = "NSDestinationFilePath";

// Codes of the Cocoa error domain for file failures.
inline constexpr int FileNoSuchFileError = 4;
inline constexpr int FileReadUnknownError = 256;
inline constexpr int FileReadNoPermissionError = 257;
inline constexpr int FileReadNoSuchFileError = 260;
inline constexpr int FileWriteUnknownError = 512;
inline constexpr int FileWriteNoPermissionError = 513;
inline constexpr int FileWriteFileExistsError = 516;
inline constexpr int FileWriteOutOfSpaceError = 640;
inline constexpr int FileWriteVolumeReadOnlyError = 642;

// The extended attribute that marks an item excluded from backup (the byte 1).
inline constexpr const char* BackupExclusionAttributeName = "user.kelmora.exclude-from-backup";

class FileManager {
public:
    enum class Directory { Documents, Library, Caches, ApplicationSupport };

    static FileManager& defaultManager();
    FileManager() = default;

    // Both follow a final symbolic link.
    bool fileExistsAtPath(const std::string& path) const;
    bool fileExistsAtPath(const std::string& path, bool& isDirectory) const;
    // A regular file this process can open for reading.
    bool isReadableFileAtPath(const std::string& path) const;

    // Without intermediates the parent must exist and the path must not. With them, an
    // existing folder is success; a file in the way fails with FileWriteFileExistsError.
    // Attributes (permissions, modification date) are applied to the new folder.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                               ErrorPtr* error = nullptr, const Dictionary& attributes = {});
    // Writes the bytes atomically, replacing an existing file, then applies the attributes.
    bool createFileAtPath(const std::string& path, const Data& contents, const Dictionary& attributes = {});
    std::optional<Data> contentsAtPath(const std::string& path) const;

    // Copies a file, a link or a whole folder, keeping permissions and modification dates.
    // The destination must not exist; a failed copy leaves no destination behind.
    bool copyItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error = nullptr);
    // Renames the item; fails with FileWriteFileExistsError when the destination exists
    // (it is never replaced). Moves across file systems copy and then remove the source.
    bool moveItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error = nullptr);
    // Puts the item at `newItemPath` in the place of the item at `path` in one step: whoever
    // looks at `path` finds the old item or the new one, never nothing, also after a crash.
    // Within one file system that is one rename; across file systems the new item is copied
    // to a hidden name beside `path` first, renamed over it, and then removed. A missing item
    // at `path` is no error (the new one simply takes its place); a failure leaves `path` as
    // it was (a folder is never replaced by a file).
    bool replaceItemAtPath(const std::string& path, const std::string& newItemPath,
                           ErrorPtr* error = nullptr);
    // Moves a file that cannot be used out of the way and keeps it, for whoever wants to look at
    // it: renamed "<name>.broken-<yyyyMMdd-HHmmss>.<extension>" beside itself (local time; "-2",
    // "-3"... after the time when that name is taken), with its companion files "<path><suffix>"
    // (a database's "-wal" and "-shm") moved to "<new path><suffix>". The new path; nothing when
    // the file itself could not be moved.
    std::optional<std::string>
    moveItemAsideAsBroken(const std::string& path,
                          std::initializer_list<std::string_view> companionSuffixes = {},
                          ErrorPtr* error = nullptr);
    // Removes a file, a link (not its target) or a folder with everything in it; a missing
    // item fails with FileNoSuchFileError.
    bool removeItemAtPath(const std::string& path, ErrorPtr* error = nullptr);

    // The names in a folder, without "." and "..", sorted.
    std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;
    // Every item below a folder as a path relative to it ("a", "a/b.txt"), sorted; linked
    // folders are listed but not entered.
    std::optional<std::vector<std::string>> subpathsOfDirectoryAtPath(const std::string& path,
                                                                      ErrorPtr* error = nullptr) const;

    // The item's attributes (a final symbolic link is described itself): size (unsigned
    // 64-bit), modification and creation dates, type, permissions, owner, links and the
    // file-system numbers. The creation date is the birth time where the file system keeps
    // one, else the modification date.
    std::optional<Dictionary> attributesOfItemAtPath(const std::string& path,
                                                     ErrorPtr* error = nullptr) const;
    // Applies NSFileModificationDate and NSFilePosixPermissions; other keys are ignored.
    bool setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error = nullptr);
    // Size, free size (what an unprivileged user may use), nodes and free nodes of the file
    // system holding the path, and its number.
    std::optional<Dictionary> attributesOfFileSystemForPath(const std::string& path,
                                                            ErrorPtr* error = nullptr) const;
    // Caps the free size every file system reports (any thread), so that tests can make space
    // short without filling a disk; nothing lifts the cap. A cap above the real free size
    // changes nothing.
    static void setFileSystemFreeSizeLimit(std::optional<uint64_t> bytes);

    // Backup exclusion, kept in the BackupExclusionAttributeName extended attribute.
    bool setExcludedFromBackup(const std::string& path, bool excluded, ErrorPtr* error = nullptr);
    bool isExcludedFromBackup(const std::string& path) const;

    // The user-domain folder of the sandbox, as a one-element list like the platform's
    // search-path answer (callers take the first).
    static std::vector<std::string> searchPathForDirectories(Directory directory);
    // The sandbox's tmp folder, with a trailing "/".
    static std::string temporaryDirectory();
};

} // namespace Foundation
