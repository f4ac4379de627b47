#include "libs/zip/ZipWrapper.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileWriting.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/String.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Foundation;

namespace {

// Entries are inflated and written in pieces of this size (a few large writes rather than
// hundreds of page-sized ones).
constexpr size_t TransferBufferLength = 256 * 1024;
// zipWriteInFileInZip takes an unsigned length; larger files go in several writes.
constexpr size_t MaximumWriteLength = size_t(1) << 30;

// The entry's path relative to the destination folder, with backslashes read as folder
// separators and "." and ".." resolved; nothing for a name that is not UTF-8 text (or hides
// a NUL that would cut the path short), that is absolute, or that climbs out of the folder.
std::optional<std::string> confinedRelativePath(std::string name)
{
    if (name.find('\0') != std::string::npos || !isValidUTF8(name))
        return std::nullopt;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!name.empty() && name.front() == '/')
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = name;
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string relative;
    for (auto part : parts) {
        if (!relative.empty())
            relative += '/';
        relative += part;
    }
    return relative;
}

// A symbolic link counts as existing whatever it points to.
bool itemExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<Date> entryDate(const tm_unz& stored)
{
    DateComponents components{.year = long(stored.tm_year),
                              .month = long(stored.tm_mon) + 1,
                              .day = long(stored.tm_mday),
                              .hour = long(stored.tm_hour),
                              .minute = long(stored.tm_min),
                              .second = long(stored.tm_sec)};
    return Calendar::current().dateFromComponents(components);
}

} // namespace

ZipWrapper::ZipWrapper() = default;

ZipWrapper::~ZipWrapper()
{
    CloseZipFile2();
    UnzipCloseFile();
}

bool ZipWrapper::UnzipOpenFile(const std::string& zipFile)
{
    if (m_unzFile) {
        unzClose(m_unzFile);
        m_unzFile = nullptr;
    }
    m_unzFile = unzOpen(zipFile.c_str());
    if (m_unzFile) {
        unz_global_info globalInfo{};
        unzGetGlobalInfo(m_unzFile, &globalInfo);
    }
    return m_unzFile != nullptr;
}

bool ZipWrapper::UnzipOpenFile(const std::string& zipFile, const std::string& password)
{
    m_password = password;
    return UnzipOpenFile(zipFile);
}

bool ZipWrapper::UnzipFileTo(const std::string& path, bool overWrite)
{
    bool success = true;
    if (unzGoToFirstFile(m_unzFile) != UNZ_OK)
        OutputErrorMessage("Failed");
    for (;;) {
        EntryResult result = extractCurrentEntry(path, overWrite);
        if (result == EntryResult::WalkEnded)
            return false;
        if (result == EntryResult::Failed)
            success = false;
        // A checksum mismatch shows only here, once the whole entry has been read.
        if (unzCloseCurrentFile(m_unzFile) != UNZ_OK)
            success = false;
        int next = unzGoToNextFile(m_unzFile);
        if (next == UNZ_END_OF_LIST_OF_FILE)
            return success;
        if (next != UNZ_OK)
            return false;
    }
}

ZipWrapper::EntryResult ZipWrapper::extractCurrentEntry(const std::string& folder, bool overWrite)
{
    int opened = m_password && !m_password->empty()
                     ? unzOpenCurrentFilePassword(m_unzFile, m_password->c_str())
                     : unzOpenCurrentFile(m_unzFile);
    if (opened != UNZ_OK) {
        OutputErrorMessage("Error occurs");
        return EntryResult::WalkEnded;
    }
    unz_file_info info{};
    std::vector<char> nameBuffer;
    int infoResult = unzGetCurrentFileInfo(m_unzFile, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (infoResult == UNZ_OK) {
        nameBuffer.assign(info.size_filename + 1, '\0');
        infoResult = unzGetCurrentFileInfo(m_unzFile, &info, nameBuffer.data(), uLong(nameBuffer.size()),
                                           nullptr, 0, nullptr, 0);
    }
    if (infoResult != UNZ_OK) {
        OutputErrorMessage("Error occurs while getting file info");
        unzCloseCurrentFile(m_unzFile);
        return EntryResult::WalkEnded;
    }

    std::string name(nameBuffer.data(), info.size_filename);
    bool isFolder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    auto relative = confinedRelativePath(name);
    if (!relative || (relative->empty() && !isFolder)) {
        if (name.find('\0') == std::string::npos && isValidUTF8(name))
            log("Skipped zip entry outside the destination folder: %@", name);
        else
            log("Skipped zip entry whose name is not UTF-8 text");
        return EntryResult::Failed;
    }
    std::string target = appendingPathComponent(folder, *relative);

    auto& files = FileManager::defaultManager();
    if (isFolder) {
        files.createDirectoryAtPath(target, true);
        return isDirectory(target) ? EntryResult::Done : EntryResult::Failed;
    }
    files.createDirectoryAtPath(deletingLastPathComponent(target), true);

    if (!overWrite && itemExists(target) && !OverWrite(target))
        return EntryResult::Done;

    // Never through a link planted at the target: that would write outside the folder.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return EntryResult::Failed;

    EntryResult result = EntryResult::Done;
    std::vector<char> buffer(std::clamp<size_t>(info.uncompressed_size, 4096, TransferBufferLength));
    for (;;) {
        int read = unzReadCurrentFile(m_unzFile, buffer.data(), unsigned(buffer.size()));
        if (read < 0) {
            OutputErrorMessage("Failed to reading zip file");
            result = EntryResult::Failed;
            break;
        }
        if (read == 0)
            break;
        if (!writeAll(fd, buffer.data(), size_t(read))) {
            result = EntryResult::Failed;
            break;
        }
    }
    if (::close(fd) != 0)
        result = EntryResult::Failed;

    auto date = entryDate(info.tmu_date);
    if (!date || !files.setAttributes(Dictionary{{FileModificationDate, Value(*date)}}, target))
        log("Failed to set attributes");
    return result;
}

bool ZipWrapper::UnzipCloseFile()
{
    m_password.reset();
    if (!m_unzFile)
        return true;
    int closed = unzClose(m_unzFile);
    m_unzFile = nullptr;
    return closed == UNZ_OK;
}

bool ZipWrapper::CreateZipFile2(const std::string& zipFile)
{
    if (m_zipFile) {
        zipClose(m_zipFile, nullptr);
        m_zipFile = nullptr;
    }
    m_zipFile = zipOpen(zipFile.c_str(), APPEND_STATUS_CREATE);
    return m_zipFile != nullptr;
}

bool ZipWrapper::CreateZipFile2(const std::string& zipFile, const std::string& password)
{
    m_password = password;
    return CreateZipFile2(zipFile);
}

bool ZipWrapper::addFileToZip(const std::string& file, const std::string& newname)
{
    if (!m_zipFile)
        return false;
    auto contents = Data::contentsOfFile(file);
    if (!contents)
        return false;

    zip_fileinfo info{};
    int opened;
    if (m_password && !m_password->empty()) {
        // Encryption needs the checksum of the whole file before the first byte goes in.
        uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), contents->bytes(), contents->length());
        opened = zipOpenNewFileInZip3(m_zipFile, newname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                      m_password->c_str(), crc);
    } else {
        opened = zipOpenNewFileInZip(m_zipFile, newname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    }
    if (opened != ZIP_OK)
        return false;

    int written = ZIP_OK;
    for (size_t offset = 0; written == ZIP_OK && offset < contents->length(); offset += MaximumWriteLength) {
        size_t length = std::min(MaximumWriteLength, contents->length() - offset);
        written = zipWriteInFileInZip(m_zipFile, contents->bytes() + offset, unsigned(length));
    }
    int closed = zipCloseFileInZip(m_zipFile);
    return written == ZIP_OK && closed == ZIP_OK;
}

bool ZipWrapper::CloseZipFile2()
{
    m_password.reset();
    if (!m_zipFile)
        return false;
    int closed = zipClose(m_zipFile, nullptr);
    m_zipFile = nullptr;
    return closed == ZIP_OK;
}

void ZipWrapper::OutputErrorMessage(const std::string& message)
{
    if (auto delegate = m_delegate.lock())
        delegate->ErrorMessage(message);
}

bool ZipWrapper::OverWrite(const std::string& file)
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->OverWriteOperation(file) : true;
}

Date ZipWrapper::Date1980() const
{
    DateComponents components{.year = 1980, .month = 1, .day = 1, .hour = 0, .minute = 0, .second = 0};
    return Calendar::current().dateFromComponents(components).value_or(Date());
}
