#include "platform/foundation/FileManager.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/POSIXError.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Foundation {

namespace {

std::mutex s_freeSizeLimitMutex;
std::optional<uint64_t> s_freeSizeLimit;

// Whether a failed call was reading an item or changing one decides the platform's code.
enum class Side { Reading, Writing };

int cocoaCode(Side side, int errnum)
{
    if (side == Side::Reading) {
        switch (errnum) {
        case ENOENT:
            return FileReadNoSuchFileError;
        case EACCES:
        case EPERM:
            return FileReadNoPermissionError;
        default:
            return FileReadUnknownError;
        }
    }
    switch (errnum) {
    case ENOENT:
    case ENOTDIR:
        return FileNoSuchFileError;
    case EEXIST:
    case ENOTEMPTY:
        return FileWriteFileExistsError;
    case EACCES:
    case EPERM:
        return FileWriteNoPermissionError;
    case EROFS:
        return FileWriteVolumeReadOnlyError;
    case ENOSPC:
    case EDQUOT:
        return FileWriteOutOfSpaceError;
    default:
        return FileWriteUnknownError;
    }
}

std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
}

std::string describe(int code, const std::string& path)
{
    std::string name = lastComponent(path);
    switch (code) {
    case FileNoSuchFileError:
        return format("The file “%@” doesn’t exist.", name);
    case FileReadNoPermissionError:
        return format("The file “%@” couldn’t be opened because you don’t have permission to view it.", name);
    case FileReadNoSuchFileError:
        return format("The file “%@” couldn’t be opened because there is no such file.", name);
    case FileWriteNoPermissionError:
        return format("You don’t have permission to save the file “%@”.", name);
    case FileWriteFileExistsError:
        return format("The file “%@” couldn’t be saved because a file with the same name already exists.",
                      name);
    case FileWriteOutOfSpaceError:
        return format("The file “%@” couldn’t be saved because there isn’t enough space.", name);
    case FileWriteVolumeReadOnlyError:
        return format("The file “%@” couldn’t be saved because the volume is read only.", name);
    case FileWriteUnknownError:
        return format("The file “%@” couldn’t be saved.", name);
    default:
        return format("The file “%@” couldn’t be opened.", name);
    }
}

// Fills *error (when asked) and answers false, so call sites read `return fail(...)`.
bool fail(ErrorPtr* error, Side side, int errnum, const std::string& path, const Dictionary& extra = {})
{
    if (error) {
        int code = cocoaCode(side, errnum);
        Dictionary info{{LocalizedDescriptionKey, Value(describe(code, path))},
                        {FilePathErrorKey, Value(path)},
                        {UnderlyingErrorKey, Value(posixError(errnum))}};
        info.merge(extra);
        *error = Error::create(CocoaErrorDomain, code, std::move(info));
    }
    return false;
}

Date dateOf(const struct statx_timestamp& t)
{
    return Date(double(t.tv_sec) + double(t.tv_nsec) / 1e9);
}

struct timespec timespecOf(Date date)
{
    double seconds = date.timeIntervalSince1970();
    double whole = std::floor(seconds);
    long nanos = std::lround((seconds - whole) * 1e9);
    if (nanos >= 1000000000L) {
        whole += 1;
        nanos -= 1000000000L;
    }
    return {time_t(whole), nanos};
}

const char* typeName(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return FileTypeDirectory;
    case S_IFREG:
        return FileTypeRegular;
    case S_IFLNK:
        return FileTypeSymbolicLink;
    case S_IFSOCK:
        return FileTypeSocket;
    case S_IFCHR:
        return FileTypeCharacterSpecial;
    case S_IFBLK:
        return FileTypeBlockSpecial;
    default:
        return FileTypeUnknown;
    }
}

int retryOnInterrupt(const std::function<int()>& call)
{
    int result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

// Where a copy failed: the errno, the path involved and whether it was being read.
struct CopyFailure {
    int errnum = 0;
    std::string path;
    Side side = Side::Writing;
};

bool copyFileContents(int in, int out, const std::string& source, const std::string& destination,
                      CopyFailure& failure)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            failure = {errno, source, Side::Reading};
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(out, buffer, size_t(got))) {
            failure = {errno, destination, Side::Writing};
            return false;
        }
    }
}

void copyTimes(const struct stat& from, const std::string& to)
{
    struct timespec times[2] = {from.st_atim, from.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

bool copyTree(const std::string& source, const std::string& destination, CopyFailure& failure)
{
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        failure = {errno, source, Side::Reading};
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(size_t(st.st_size) + 1);
        ssize_t n = ::readlink(source.c_str(), target.data(), target.size());
        if (n < 0) {
            failure = {errno, source, Side::Reading};
            return false;
        }
        if (::symlink(std::string(target.data(), size_t(n)).c_str(), destination.c_str()) != 0) {
            failure = {errno, destination, Side::Writing};
            return false;
        }
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(destination.c_str(), 0700) != 0) {
            failure = {errno, destination, Side::Writing};
            return false;
        }
        DIR* dir = ::opendir(source.c_str());
        if (!dir) {
            failure = {errno, source, Side::Reading};
            return false;
        }
        std::vector<std::string> names;
        while (struct dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        ::closedir(dir);
        for (const auto& name : names)
            if (!copyTree(source + "/" + name, destination + "/" + name, failure))
                return false;
        ::chmod(destination.c_str(), st.st_mode & 07777);
        copyTimes(st, destination);
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = {ENOTSUP, source, Side::Reading};
        return false;
    }
    int in = retryOnInterrupt([&] { return ::open(source.c_str(), O_RDONLY | O_CLOEXEC); });
    if (in < 0) {
        failure = {errno, source, Side::Reading};
        return false;
    }
    int out = retryOnInterrupt([&] {
        return ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    });
    if (out < 0) {
        failure = {errno, destination, Side::Writing};
        ::close(in);
        return false;
    }
    bool ok = copyFileContents(in, out, source, destination, failure);
    ::close(in);
    if (::close(out) != 0 && ok) {
        failure = {errno, destination, Side::Writing};
        ok = false;
    }
    if (!ok)
        return false;
    ::chmod(destination.c_str(), st.st_mode & 07777);
    copyTimes(st, destination);
    return true;
}

bool existsWithoutFollowing(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

FileManager& FileManager::defaultManager()
{
    static NoDestructor<FileManager> s_manager; // used by threads that may outlive main
    return *s_manager;
}

bool FileManager::isReadableFileAtPath(const std::string& path) const
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

bool FileManager::fileExistsAtPath(const std::string& path) const
{
    bool isDirectory = false;
    return fileExistsAtPath(path, isDirectory);
}

bool FileManager::fileExistsAtPath(const std::string& path, bool& isDirectory) const
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool FileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories,
                                        ErrorPtr* error, const Dictionary& attributes)
{
    if (path.empty())
        return fail(error, Side::Writing, ENOENT, path);
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), 0755) != 0)
            return fail(error, Side::Writing, errno, path);
        return attributes.empty() || setAttributes(attributes, path, error);
    }
    // Creates each missing folder on the way, so an existing prefix is never an error.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0) {
            int errnum = errno;
            struct stat st {};
            if (errnum != EEXIST)
                return fail(error, Side::Writing, errnum, prefix);
            if (::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return fail(error, Side::Writing, EEXIST, prefix);
        }
        if (end == std::string::npos)
            break;
    }
    return attributes.empty() || setAttributes(attributes, path, error);
}

bool FileManager::createFileAtPath(const std::string& path, const Data& contents,
                                   const Dictionary& attributes)
{
    if (!contents.writeToFile(path, true))
        return false;
    return attributes.empty() || setAttributes(attributes, path, nullptr);
}

std::optional<Data> FileManager::contentsAtPath(const std::string& path) const
{
    return Data::contentsOfFile(path);
}

bool FileManager::copyItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error)
{
    Dictionary paths{{SourceFilePathErrorKey, Value(source)},
                     {DestinationFilePathErrorKey, Value(destination)}};
    if (!existsWithoutFollowing(source))
        return fail(error, Side::Reading, errno, source, paths);
    if (existsWithoutFollowing(destination))
        return fail(error, Side::Writing, EEXIST, destination, paths);
    CopyFailure failure;
    if (copyTree(source, destination, failure))
        return true;
    std::error_code ignored;
    std::filesystem::remove_all(destination, ignored);
    return fail(error, failure.side, failure.errnum, failure.path, paths);
}

bool FileManager::moveItemAtPath(const std::string& source, const std::string& destination, ErrorPtr* error)
{
    Dictionary paths{{SourceFilePathErrorKey, Value(source)},
                     {DestinationFilePathErrorKey, Value(destination)}};
    if (!existsWithoutFollowing(source))
        return fail(error, Side::Writing, errno, source, paths);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int errnum = errno;
    if (errnum == EINVAL || errnum == ENOSYS) {
        // File systems without the no-replace rename: test, then rename.
        if (existsWithoutFollowing(destination))
            return fail(error, Side::Writing, EEXIST, destination, paths);
        if (::rename(source.c_str(), destination.c_str()) == 0)
            return true;
        errnum = errno;
    }
    if (errnum == EXDEV) {
        if (!copyItemAtPath(source, destination, error))
            return false;
        return removeItemAtPath(source, error);
    }
    return fail(error, Side::Writing, errnum, destination, paths);
}

std::optional<std::string>
FileManager::moveItemAsideAsBroken(const std::string& path,
                                   std::initializer_list<std::string_view> companionSuffixes, ErrorPtr* error)
{
    DateFormatter formatter("yyyyMMdd-HHmmss");
    formatter.setLocale("en_US_POSIX");
    std::string stem = deletingPathExtension(path) + ".broken-" + formatter.stringFromDate(Date::now());
    std::string extension = pathExtension(path);
    auto taken = [&](const std::string& name) {
        if (existsWithoutFollowing(name))
            return true;
        return std::any_of(companionSuffixes.begin(), companionSuffixes.end(), [&](std::string_view suffix) {
            return existsWithoutFollowing(name + std::string(suffix));
        });
    };
    std::string aside;
    for (int n = 1;; ++n) {
        aside = stem;
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        if (!extension.empty()) {
            aside += '.';
            aside += extension;
        }
        if (!taken(aside))
            break;
    }
    if (!moveItemAtPath(path, aside, error))
        return std::nullopt;
    for (std::string_view suffix : companionSuffixes)
        if (existsWithoutFollowing(path + std::string(suffix)))
            moveItemAtPath(path + std::string(suffix), aside + std::string(suffix));
    return aside;
}

bool FileManager::replaceItemAtPath(const std::string& path, const std::string& newItemPath, ErrorPtr* error)
{
    Dictionary paths{{SourceFilePathErrorKey, Value(newItemPath)},
                     {DestinationFilePathErrorKey, Value(path)}};
    if (!existsWithoutFollowing(newItemPath))
        return fail(error, Side::Writing, errno, newItemPath, paths);
    if (::rename(newItemPath.c_str(), path.c_str()) == 0)
        return true;
    if (errno != EXDEV)
        return fail(error, Side::Writing, errno, path, paths);
    // Another file system: the copy is made where a rename can put it in place.
    std::string beside = appendingPathComponent(deletingLastPathComponent(path),
                                                std::string(".") + lastPathComponent(path) + "." +
                                                    ProcessInfo::processInfo().globallyUniqueString());
    CopyFailure failure;
    if (!copyTree(newItemPath, beside, failure)) {
        std::error_code ignored;
        std::filesystem::remove_all(beside, ignored);
        return fail(error, failure.side, failure.errnum, failure.path, paths);
    }
    if (::rename(beside.c_str(), path.c_str()) != 0) {
        int errnum = errno;
        std::error_code ignored;
        std::filesystem::remove_all(beside, ignored);
        return fail(error, Side::Writing, errnum, path, paths);
    }
    // The replacement is done; a new item that cannot be removed only stays behind.
    removeItemAtPath(newItemPath);
    return true;
}

bool FileManager::removeItemAtPath(const std::string& path, ErrorPtr* error)
{
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0)
        return fail(error, Side::Writing, path.empty() ? ENOENT : errno, path);
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path.c_str()) != 0)
            return fail(error, Side::Writing, errno, path);
        return true;
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec)
        return fail(error, Side::Writing, ec.value(), path);
    return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        fail(error, Side::Reading, errno, path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<std::string>> FileManager::subpathsOfDirectoryAtPath(const std::string& path,
                                                                               ErrorPtr* error) const
{
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(path, ec);
    if (ec) {
        fail(error, Side::Reading, ec.value(), path);
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        out.push_back(it->path().lexically_relative(path).string());
    }
    if (ec) {
        fail(error, Side::Reading, ec.value(), path);
        return std::nullopt;
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<Dictionary> FileManager::attributesOfItemAtPath(const std::string& path, ErrorPtr* error) const
{
    struct statx st {};
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, mask, &st) != 0) {
        fail(error, Side::Reading, path.empty() ? ENOENT : errno, path);
        return std::nullopt;
    }
    Date modified = dateOf(st.stx_mtime);
    Dictionary out;
    out.set(FileSize, Value(uint64_t(st.stx_size)));
    out.set(FileModificationDate, Value(modified));
    out.set(FileCreationDate, Value((st.stx_mask & STATX_BTIME) ? dateOf(st.stx_btime) : modified));
    out.set(FileType, Value(typeName(st.stx_mode)));
    out.set(FilePosixPermissions, Value(uint64_t(st.stx_mode & 07777)));
    out.set(FileReferenceCount, Value(uint64_t(st.stx_nlink)));
    out.set(FileOwnerAccountID, Value(uint64_t(st.stx_uid)));
    out.set(FileGroupOwnerAccountID, Value(uint64_t(st.stx_gid)));
    out.set(FileSystemNumber, Value(uint64_t(::makedev(st.stx_dev_major, st.stx_dev_minor))));
    out.set(FileSystemFileNumber, Value(uint64_t(st.stx_ino)));
    return out;
}

bool FileManager::setAttributes(const Dictionary& attributes, const std::string& path, ErrorPtr* error)
{
    if (path.empty() || !existsWithoutFollowing(path))
        return fail(error, Side::Writing, path.empty() ? ENOENT : errno, path);
    if (const Value* date = attributes.find(FileModificationDate); date && date->isDate()) {
        struct timespec times[2] = {{0, UTIME_OMIT}, timespecOf(date->date())};
        if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
            return fail(error, Side::Writing, errno, path);
    }
    if (const Value* mode = attributes.find(FilePosixPermissions); mode && mode->isNumber()) {
        if (::chmod(path.c_str(), mode_t(mode->unsignedLongLongValue() & 07777)) != 0)
            return fail(error, Side::Writing, errno, path);
    }
    return true;
}

void FileManager::setFileSystemFreeSizeLimit(std::optional<uint64_t> bytes)
{
    std::lock_guard lock(s_freeSizeLimitMutex);
    s_freeSizeLimit = bytes;
}

std::optional<Dictionary> FileManager::attributesOfFileSystemForPath(const std::string& path,
                                                                     ErrorPtr* error) const
{
    struct statvfs fs {};
    struct stat st {};
    if (::statvfs(path.c_str(), &fs) != 0 || ::stat(path.c_str(), &st) != 0) {
        fail(error, Side::Reading, errno, path);
        return std::nullopt;
    }
    Dictionary out;
    out.set(FileSystemSize, Value(uint64_t(fs.f_blocks) * uint64_t(fs.f_frsize)));
    uint64_t freeSize = uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
    {
        std::lock_guard lock(s_freeSizeLimitMutex);
        if (s_freeSizeLimit)
            freeSize = std::min(freeSize, *s_freeSizeLimit);
    }
    out.set(FileSystemFreeSize, Value(freeSize));
    out.set(FileSystemNodes, Value(uint64_t(fs.f_files)));
    out.set(FileSystemFreeNodes, Value(uint64_t(fs.f_favail)));
    out.set(FileSystemNumber, Value(uint64_t(st.st_dev)));
    return out;
}

bool FileManager::setExcludedFromBackup(const std::string& path, bool excluded, ErrorPtr* error)
{
    if (excluded) {
        const char flag = 1;
        if (::setxattr(path.c_str(), BackupExclusionAttributeName, &flag, 1, 0) != 0)
            return fail(error, Side::Writing, errno, path);
        return true;
    }
    if (::removexattr(path.c_str(), BackupExclusionAttributeName) != 0 && errno != ENODATA)
        return fail(error, Side::Writing, errno, path);
    return true;
}

bool FileManager::isExcludedFromBackup(const std::string& path) const
{
    char flag = 0;
    return ::getxattr(path.c_str(), BackupExclusionAttributeName, &flag, 1) == 1 && flag == 1;
}

std::vector<std::string> FileManager::searchPathForDirectories(Directory directory)
{
    switch (directory) {
    case Directory::Documents:
        return {Sandbox::documentsDirectory()};
    case Directory::Library:
        return {Sandbox::libraryDirectory()};
    case Directory::Caches:
        return {Sandbox::cachesDirectory()};
    case Directory::ApplicationSupport:
        return {Sandbox::applicationSupportDirectory()};
    }
    return {};
}

std::string FileManager::temporaryDirectory()
{
    return Sandbox::temporaryDirectory();
}

} // namespace Foundation
