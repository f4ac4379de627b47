// Unpacks zip archives (and can write simple ones) over minizip. To unpack: UnzipOpenFile,
// then UnzipFileTo as often as wanted (each walk starts again from the first entry), then
// UnzipCloseFile. To write: CreateZipFile2, addFileToZip for each file, CloseZipFile2.
//
// Extraction keeps every entry inside the destination folder: an entry whose name (with
// backslashes read as folder separators) is absolute, climbs out of the folder or is not
// valid UTF-8 is skipped, and so is a target that is a symbolic link. A skipped entry, an
// entry that cannot be written or read, or a checksum mismatch makes the walk answer NO;
// the rest of the archive is still extracted. Failures are described to the delegate (held
// weakly); used by one thread at a time.
#pragma once

#include "libs/zip/ZipWrapperDelegate.h"
#include "platform/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>

class ZipWrapper {
public:
    ZipWrapper();
    // Closes both archives when still open.
    ~ZipWrapper();
    ZipWrapper(const ZipWrapper&) = delete;
    ZipWrapper& operator=(const ZipWrapper&) = delete;

    // Opens the archive for reading, closing one that is open; YES when it opened.
    bool UnzipOpenFile(const std::string& zipFile);
    // The password (kept as a copy) decrypts the entries until UnzipCloseFile. Debian's
    // minizip is built without decryption: with a non-empty password no entry opens.
    bool UnzipOpenFile(const std::string& zipFile, const std::string& password);
    // Extracts every entry under the folder; without `overWrite` the delegate is asked
    // before an existing file is replaced. YES when every entry was extracted or
    // deliberately left alone.
    bool UnzipFileTo(const std::string& path, bool overWrite);
    // Forgets the password and closes the archive; YES when nothing was open or it closed.
    bool UnzipCloseFile();

    // Creates a new archive for writing, closing one being written; YES when it opened.
    bool CreateZipFile2(const std::string& zipFile);
    bool CreateZipFile2(const std::string& zipFile, const std::string& password);
    // Adds the file's contents as one deflated entry named `newname`; NO when no archive is
    // being written or the file cannot be read.
    bool addFileToZip(const std::string& file, const std::string& newname);
    // Forgets the password and closes the archive being written; NO when there is none.
    bool CloseZipFile2();

    // Hands the text to the delegate.
    void OutputErrorMessage(const std::string& message);
    // The delegate's answer whether the existing file may be replaced; YES without one.
    bool OverWrite(const std::string& file);
    // 1 January 1980, 00:00 in the local time zone (the epoch of zip dates).
    Foundation::Date Date1980() const;

    std::shared_ptr<ZipWrapperDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZipWrapperDelegate> delegate) { m_delegate = std::move(delegate); }

private:
    // Done: extracted or deliberately left alone; Failed: the walk goes on but answers NO;
    // WalkEnded: the entry could not be opened, so the walk stops with NO.
    enum class EntryResult { Done, Failed, WalkEnded };
    EntryResult extractCurrentEntry(const std::string& folder, bool overWrite);

    // minizip's handles (opaque pointers); null when no archive is open.
    void* m_zipFile = nullptr;
    void* m_unzFile = nullptr;
    std::optional<std::string> m_password;
    std::weak_ptr<ZipWrapperDelegate> m_delegate;
};
