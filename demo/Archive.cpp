#include "demo/Archive.h"

#include "platform/foundation/Data.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>

namespace Demo {

std::optional<std::string> Archive::write(const std::string& path, const std::vector<Entry>& entries,
                                          int64_t modifiedSecondsSince1970)
{
    // Written beside the target and renamed over it, so a reader of the folder never sees half an archive.
    const std::string partial = path + ".partial";
    zipFile zip = zipOpen(partial.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return std::nullopt;
    // Zip times carry no zone; the entries get the UTC fields of the time.
    time_t seconds = time_t(modifiedSecondsSince1970);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(utc.tm_sec);
    info.tmz_date.tm_min = uInt(utc.tm_min);
    info.tmz_date.tm_hour = uInt(utc.tm_hour);
    info.tmz_date.tm_mday = uInt(utc.tm_mday);
    info.tmz_date.tm_mon = uInt(utc.tm_mon);
    info.tmz_date.tm_year = uInt(utc.tm_year + 1900);
    bool ok = true;
    for (const Entry& entry : entries) {
        ok = zipOpenNewFileInZip(zip, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.second.data(), unsigned(entry.second.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    std::optional<Foundation::Data> bytes;
    if (zipClose(zip, nullptr) == ZIP_OK && ok)
        bytes = Foundation::Data::contentsOfFile(partial);
    if (!bytes || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return std::nullopt;
    }
    return bytes->toString();
}

} // namespace Demo
