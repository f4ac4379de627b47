#include "testing/TestBundle.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/PropertyList.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Testing {

std::string TestBundle::make(const std::string& name, const Foundation::Dictionary& info, Profile profile)
{
    std::string folder = TestEnvironment::makeTempDir(name + ".app");
    auto data =
        Foundation::PropertyList::toData(Foundation::Value(info), Foundation::PropertyList::Format::XML);
    EXPECT_TRUE(data.has_value());
    if (data) {
        std::ofstream out(folder + "/Info.plist", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data->bytes()), static_cast<std::streamsize>(data->length()));
    }
    std::string target = folder + "/embedded.mobileprovision";
    std::string fixtures = TestEnvironment::sourceDir() + "/testing/fixtures/";
    std::error_code ec;
    switch (profile) {
    case Profile::None:
        break;
    case Profile::AdHoc:
        std::filesystem::copy_file(fixtures + "adhoc.mobileprovision", target, ec);
        break;
    case Profile::Enterprise:
        std::filesystem::copy_file(fixtures + "enterprise.mobileprovision", target, ec);
        break;
    case Profile::Unreadable:
        std::ofstream(target, std::ios::binary) << "0\x82 signed data without a property list <?xml broken";
        break;
    }
    EXPECT_FALSE(ec) << ec.message();
    return folder;
}

} // namespace Testing
