#include "sdk/zorvel/crash/CrashFieldPack.h"
#include "sdk/zorvel/crash/ZorvelCrashReport.h"
#include "sdk/zorvel/crash/ZorvelCrashReportTextFormatter.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Report fixtures built with protobuf-c's own structures (not our encoder) and packed by it.
struct Fixture {
    Zvcrash__CrashReport report = ZVCRASH__CRASH_REPORT__INIT;
    Zvcrash__CrashReport__SystemInfo system = ZVCRASH__CRASH_REPORT__SYSTEM_INFO__INIT;
    Zvcrash__CrashReport__ApplicationInfo app = ZVCRASH__CRASH_REPORT__APPLICATION_INFO__INIT;
    Zvcrash__CrashReport__Signal signal = ZVCRASH__CRASH_REPORT__SIGNAL__INIT;
    Zvcrash__CrashReport__MachineInfo machine = ZVCRASH__CRASH_REPORT__MACHINE_INFO__INIT;
    Zvcrash__CrashReport__Processor processor = ZVCRASH__CRASH_REPORT__PROCESSOR__INIT;
    Zvcrash__CrashReport__ProcessInfo process = ZVCRASH__CRASH_REPORT__PROCESS_INFO__INIT;
    Zvcrash__CrashReport__Symbol symbol = ZVCRASH__CRASH_REPORT__SYMBOL__INIT;
    Zvcrash__CrashReport__Thread__StackFrame frames[3] = {ZVCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT,
                                                          ZVCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT,
                                                          ZVCRASH__CRASH_REPORT__THREAD__STACK_FRAME__INIT};
    Zvcrash__CrashReport__Thread__StackFrame* framePointers[3] = {&frames[0], &frames[1], &frames[2]};
    Zvcrash__CrashReport__Thread__RegisterValue registerValues[5];
    Zvcrash__CrashReport__Thread__RegisterValue* registerPointers[5];
    Zvcrash__CrashReport__Thread threads[2] = {ZVCRASH__CRASH_REPORT__THREAD__INIT,
                                               ZVCRASH__CRASH_REPORT__THREAD__INIT};
    Zvcrash__CrashReport__Thread* threadPointers[2] = {&threads[0], &threads[1]};
    uint8_t uuidBytes[16];
    Zvcrash__CrashReport__BinaryImage images[2] = {ZVCRASH__CRASH_REPORT__BINARY_IMAGE__INIT,
                                                   ZVCRASH__CRASH_REPORT__BINARY_IMAGE__INIT};
    Zvcrash__CrashReport__BinaryImage* imagePointers[2] = {&images[0], &images[1]};
    Zvcrash__CrashReport__Exception exception = ZVCRASH__CRASH_REPORT__EXCEPTION__INIT;

    Fixture()
    {
        system.has_operating_system = true;
        system.operating_system = ZVCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__LINUX;
        system.os_version = const_cast<char*>("6.1.0");
        system.os_build = const_cast<char*>("#1 SMP");
        system.architecture = ZVCRASH__ARCHITECTURE__X86_64;
        system.timestamp = 1700000000;
        app.identifier = const_cast<char*>("org.kelmora.app");
        app.version = const_cast<char*>("1.0");
        signal.name = const_cast<char*>("SIGSEGV");
        signal.code = const_cast<char*>("SEGV_MAPERR");
        signal.address = 0x10;
        processor.has_encoding = true;
        processor.encoding = ZVCRASH__CRASH_REPORT__PROCESSOR__TYPE_ENCODING__TYPE_ENCODING_MACH;
        processor.type = 0x1000007;
        processor.subtype = 3;
        machine.model = const_cast<char*>("iPad2,1");
        machine.processor = &processor;
        machine.processor_count = 2;
        machine.logical_processor_count = 4;
        process.process_name = const_cast<char*>("kelmora");
        process.process_id = 4242;
        process.process_path = const_cast<char*>("/opt/kelmora/bin/kelmora");
        process.parent_process_name = const_cast<char*>("bash");
        process.parent_process_id = 1;
        process.native = true;

        symbol.name = const_cast<char*>("crashHere");
        symbol.start_address = 0x401100;
        frames[0].pc = 0x401134;
        frames[0].symbol = &symbol;
        frames[1].pc = 0x402000; // no symbol: image base and offset
        frames[2].pc = 0x900000; // outside every image
        const char* names[] = {"rax", "rbx", "rcx", "rdx", "rip"};
        for (int i = 0; i < 5; ++i) {
            registerValues[i] = ZVCRASH__CRASH_REPORT__THREAD__REGISTER_VALUE__INIT;
            registerValues[i].name = const_cast<char*>(names[i]);
            registerValues[i].value = 0x1000 + i;
            registerPointers[i] = &registerValues[i];
        }
        threads[0].thread_number = 0;
        threads[0].crashed = true;
        threads[0].n_frames = 3;
        threads[0].frames = framePointers;
        threads[0].n_registers = 5;
        threads[0].registers = registerPointers;
        threads[1].thread_number = 1;
        threads[1].crashed = false;
        threads[1].n_frames = 1;
        threads[1].frames = &framePointers[1];

        for (int i = 0; i < 16; ++i)
            uuidBytes[i] = uint8_t(i);
        // Listed out of address order: the text sorts them.
        images[0].base_address = 0x7f0000000000;
        images[0].size = 0;
        images[0].name = const_cast<char*>("/lib/x86_64-linux-gnu/libc.so.6");
        images[1].base_address = 0x400000;
        images[1].size = 0x10000;
        images[1].name = const_cast<char*>("/opt/kelmora/bin/kelmora");
        images[1].has_uuid = true;
        images[1].uuid = {16, uuidBytes};
        images[1].code_type = &processor;

        exception.name = const_cast<char*>("NSInvalidArgumentException");
        exception.reason = const_cast<char*>("bad");

        report.system_info = &system;
        report.application_info = &app;
        report.signal = &signal;
        report.machine_info = &machine;
        report.process_info = &process;
        report.n_threads = 2;
        report.threads = threadPointers;
        report.n_binary_images = 2;
        report.binary_images = imagePointers;
    }

    Foundation::Data bytes() const
    {
        std::vector<uint8_t> out(8 + zvcrash__crash_report__get_packed_size(&report));
        std::copy_n("zvcrash\x01", 8, out.begin());
        zvcrash__crash_report__pack(&report, out.data() + 8);
        return Foundation::Data(std::move(out));
    }
};

std::shared_ptr<ZorvelCrashReport> decode(const Foundation::Data& data, Foundation::ErrorPtr* error = nullptr)
{
    return ZorvelCrashReport::initWithData(data, error);
}

} // namespace

TEST(ZorvelCrashReportTest, DecodesEveryPartIntoTheModel)
{
    Fixture f;
    Foundation::ErrorPtr error;
    auto report = decode(f.bytes(), &error);
    ASSERT_TRUE(report) << (error ? error->localizedDescription() : "");
    EXPECT_EQ(report->systemInfo()->operatingSystem(), 4);
    EXPECT_EQ(report->systemInfo()->operatingSystemBuild(), "#1 SMP");
    ASSERT_TRUE(report->systemInfo()->timestamp());
    EXPECT_EQ(report->systemInfo()->timestamp()->timeIntervalSince1970(), 1700000000.0);
    ASSERT_TRUE(report->hasMachineInfo());
    EXPECT_EQ(report->machineInfo()->processorInfo()->type(), 0x1000007u);
    EXPECT_EQ(report->processInfo()->processID(), 4242u);
    EXPECT_EQ(report->signalInfo()->address(), 0x10u);
    ASSERT_EQ(report->threads().size(), 2u);
    const auto& frame = report->threads()[0]->stackFrames()[0];
    EXPECT_EQ(frame->symbolInfo()->symbolName(), "crashHere");
    EXPECT_EQ(frame->symbolInfo()->endAddress(), 0u);
    EXPECT_FALSE(report->threads()[0]->stackFrames()[1]->symbolInfo());
    EXPECT_EQ(report->threads()[0]->registers()[4]->registerName(), "rip");
    EXPECT_EQ(report->images()[1]->imageUUID(), "000102030405060708090a0b0c0d0e0f");
    EXPECT_FALSE(report->images()[0]->hasImageUUID());
    EXPECT_FALSE(report->hasExceptionInfo());

    EXPECT_EQ(report->imageForAddress(0x40ffff), report->images()[1]);
    EXPECT_EQ(report->imageForAddress(0x410000), nullptr) << "base plus size lies outside";
}

TEST(ZorvelCrashReportTest, OptionalPartsMayBeAbsent)
{
    Fixture f;
    f.report.machine_info = nullptr;
    f.report.process_info = nullptr;
    f.system.timestamp = 0;
    f.system.has_operating_system = false;
    auto report = decode(f.bytes());
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->hasMachineInfo());
    EXPECT_FALSE(report->hasProcessInfo());
    EXPECT_FALSE(report->systemInfo()->timestamp());
    EXPECT_EQ(report->systemInfo()->operatingSystem(), 3) << "the schema's default";
}

TEST(ZorvelCrashReportTest, MalformedInputFailsWithItsCodeAndText)
{
    Fixture noThreads;
    noThreads.report.n_threads = 0;
    Fixture noImages;
    noImages.report.n_binary_images = 0;
    auto withHeader = [](std::string body) {
        return Foundation::Data::fromString(std::string("zvcrash\x01", 8) + body);
    };
    struct Case {
        const char* what;
        Foundation::Data data;
        std::string description;
    } cases[] = {
        {"header only", withHeader(""), "Could not decode truncated crash log"},
        {"short", Foundation::Data::fromString("zvcr"), "Could not decode truncated crash log"},
        {"wrong magic", Foundation::Data::fromString(std::string("zvcrasX\x01\x08\x01", 10)),
         "Could not decode invalid crash log header"},
        {"version 2", Foundation::Data::fromString(std::string("zvcrash\x02\x08\x01", 10)),
         "Could not decode unsupported crash report version: 2"},
        {"a body protobuf-c rejects", withHeader("\xff"),
         "An unknown error occured decoding the crash report"},
        {"required section missing", withHeader(std::string("\x4a\x02\x08\x01", 4)),
         "An unknown error occured decoding the crash report"},
        {"no thread", noThreads.bytes(), "Crash report is missing thread state information"},
        {"no image", noImages.bytes(), "Crash report is missing binary image information"},
    };
    for (const auto& c : cases) {
        Foundation::ErrorPtr error;
        EXPECT_FALSE(decode(c.data, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain(), "CrashReporterErrorDomain") << c.what;
        EXPECT_EQ(error->code(), 2) << c.what;
        EXPECT_EQ(error->localizedDescription(), c.description) << c.what;
    }
}

// The whole text of a report, written out by hand.
TEST(ZorvelCrashReportTextFormatterTest, GoldenText)
{
    Fixture f;
    f.threads[0].n_registers = 5;
    f.exception.n_frames = 1;
    f.exception.frames = f.framePointers;
    f.report.exception = &f.exception;
    auto report = decode(f.bytes());
    ASSERT_TRUE(report);
    std::string expected =
        "Incident Identifier: TODO\n"
        "CrashReporter Key:   TODO\n"
        "Hardware Model:      iPad2,1\n"
        "Process:         kelmora [4242]\n"
        "Path:            /opt/kelmora/bin/kelmora\n"
        "Identifier:      org.kelmora.app\n"
        "Version:         1.0\n"
        "Code Type:       X86-64\n"
        "Parent Process:  bash [1]\n"
        "\n"
        "Date/Time:       2023-11-14 22:13:20 +0000\n"
        "OS Version:      Linux 6.1.0 (#1 SMP)\n"
        "Report Version:  104\n"
        "\n"
        "Exception Type:  SIGSEGV\n"
        "Exception Codes: SEGV_MAPERR at 0x10\n"
        "Crashed Thread:  0\n"
        "\n"
        "Application Specific Information:\n"
        "*** Terminating app due to uncaught exception 'NSInvalidArgumentException', reason: 'bad'\n"
        "\n"
        "Last Exception Backtrace:\n"
        "0   kelmora                             0x0000000000401134 crashHere + 52\n"
        "\n"
        "Thread 0 Crashed:\n"
        "0   kelmora                             0x0000000000401134 crashHere + 52\n"
        "1   kelmora                             0x0000000000402000 0x400000 + 8192\n"
        "2   ???                                 0x0000000000900000 0x0 + 0\n"
        "\n"
        "Thread 1:\n"
        "0   kelmora                             0x0000000000402000 0x400000 + 8192\n"
        "\n"
        "Thread 0 crashed with X86-64 Thread State:\n"
        "   rax: 0x0000000000001000    rbx: 0x0000000000001001    rcx: 0x0000000000001002    rdx: "
        "0x0000000000001003 \n"
        "   rip: 0x0000000000001004 \n"
        "\n"
        "Binary Images:\n"
        "          0x400000 -           0x40ffff +kelmora x86_64  <000102030405060708090a0b0c0d0e0f> "
        "/opt/kelmora/bin/kelmora\n"
        "    0x7f0000000000 -     0x7f0000000000  libc.so.6 ???  <??"
        "?> /lib/x86_64-linux-gnu/libc.so.6\n";
    EXPECT_EQ(ZorvelCrashReportTextFormatter::stringValueForCrashReport(*report, 0), expected);
    ZorvelCrashReportTextFormatter formatter;
    auto data = formatter.formatReport(*report, nullptr);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->view()), expected);
}

TEST(ZorvelCrashReportTextFormatterTest, MissingFactsShowAsQuestionMarks)
{
    Fixture f;
    f.report.process_info = nullptr;
    f.report.machine_info = nullptr;
    f.system.os_build = nullptr;
    f.threads[0].crashed = false;
    f.exception.n_frames = 0;
    f.report.exception = &f.exception;
    auto report = decode(f.bytes());
    ASSERT_TRUE(report);
    std::string text = ZorvelCrashReportTextFormatter::stringValueForCrashReport(*report, 0);
    EXPECT_NE(text.find("Hardware Model:      ???\n"), std::string::npos);
    EXPECT_NE(text.find("Process:         ??? [???]\nPath:            ???\n"), std::string::npos);
    EXPECT_NE(text.find("Parent Process:  ??? [???]\n"), std::string::npos);
    EXPECT_NE(text.find("OS Version:      Linux 6.1.0 (??"
                        "?)\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Crashed Thread:"), std::string::npos) << "no crashed thread, no line";
    EXPECT_EQ(text.find("Thread State"), std::string::npos);
    EXPECT_NE(text.find("Application Specific Information:\n"), std::string::npos);
    EXPECT_EQ(text.find("Last Exception Backtrace"), std::string::npos) << "an exception without frames";
    EXPECT_NE(text.find("\n          0x400000 -           0x40ffff  kelmora"), std::string::npos)
        << "without a process path no image is marked";
}

TEST(ZorvelCrashReportTextFormatterTest, ArmReportsUse32BitAddressesIpAndTheUnderscoreRule)
{
    Fixture f;
    f.system.operating_system = ZVCRASH__CRASH_REPORT__SYSTEM_INFO__OPERATING_SYSTEM__IPHONE_OS;
    f.processor.type = 12;
    f.processor.subtype = 9;
    f.symbol.name = const_cast<char*>("_crashHere");
    f.registerValues[2].name = const_cast<char*>("r12");
    auto report = decode(f.bytes());
    ASSERT_TRUE(report);
    std::string text = ZorvelCrashReportTextFormatter::stringValueForCrashReport(*report, 0);
    EXPECT_NE(text.find("Code Type:       ARM\n"), std::string::npos);
    EXPECT_NE(text.find("0   kelmora                             0x00401134 crashHere + 52\n"),
              std::string::npos);
    EXPECT_NE(text.find("    ip: 0x00001002 "), std::string::npos);
    EXPECT_NE(text.find("  0x400000 -   0x40ffff +kelmora armv7  <"), std::string::npos);
    EXPECT_NE(text.find("OS Version:      iPhone OS 6.1.0"), std::string::npos);
}
