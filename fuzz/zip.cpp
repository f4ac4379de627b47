// Zip extraction of any archive (the catalogue arrives as one): nothing may ever be written
// outside the destination folder. The archive is unpacked twice into a folder two levels below
// a private root (the second walk meets the first one's files, and is asked before replacing
// them), and afterwards everything under the root must lie inside the destination.
#include "fuzz/FuzzSupport.h"

#include "libs/zip/ZipWrapper.h"
#include "libs/zip/ZipWrapperDelegate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Answers the question before an existing file is replaced: every other time YES.
class AlternatingDelegate : public ZipWrapperDelegate {
public:
    void ErrorMessage(const std::string&) override {}
    bool OverWriteOperation(const std::string&) override { return (m_asked++ % 2) == 0; }

private:
    int m_asked = 0;
};

bool isInside(const fs::path& path, const fs::path& folder)
{
    auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::TemporaryFolder root;
    const fs::path archive = root.path() / "archive.zip";
    const fs::path destination = root.path() / "a" / "b" / "out";
    fs::create_directories(destination);
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    auto delegate = std::make_shared<AlternatingDelegate>();
    ZipWrapper zip;
    zip.setDelegate(delegate);
    if (zip.UnzipOpenFile(archive.string())) {
        zip.UnzipFileTo(destination.string(), true);
        zip.UnzipFileTo(destination.string(), false);
        zip.UnzipCloseFile();
    }

    const fs::path ownItems[] = {archive, root.path() / "a", root.path() / "a" / "b", destination};
    for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
        const fs::path& path = entry.path();
        if (std::find(std::begin(ownItems), std::end(ownItems), path) != std::end(ownItems))
            continue;
        if (!isInside(path, destination))
            Fuzz::fail("extraction wrote outside its folder", path.string());
        if (entry.is_symlink())
            Fuzz::fail("extraction made a symbolic link", path.string());
    }
    return 0;
}
