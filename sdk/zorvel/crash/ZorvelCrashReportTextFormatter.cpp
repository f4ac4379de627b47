#include "sdk/zorvel/crash/ZorvelCrashReportTextFormatter.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

constexpr const char* Unknown = "???";

enum OperatingSystem { MacOSX = 0, IPhoneOS = 1, IPhoneSimulator = 2, Linux = 4 };

std::string osName(int os)
{
    switch (os) {
    case IPhoneOS:
        return "iPhone OS";
    case MacOSX:
    case IPhoneSimulator:
        return "Mac OS X";
    case Linux:
        return "Linux";
    default:
        return Foundation::format("Unknown (%d)", os);
    }
}

struct CodeType {
    std::string name;
    bool lp64;
};

CodeType codeTypeOf(const ZorvelCrashReport& report)
{
    for (const auto& image : report.images()) {
        const auto& code = image->codeType();
        if (!code || code->typeEncoding() != 1)
            continue;
        switch (code->type()) {
        case 12:
            return {"ARM", false};
        case 7:
            return {"X86", false};
        case 18:
            return {"PPC", false};
        case 0x1000007:
            return {"X86-64", true};
        default:
            break;
        }
    }
    switch (int architecture = report.systemInfo()->architecture()) {
    case 0:
        return {"X86", false};
    case 2:
    case 5:
        return {"ARM", false};
    case 3:
        return {"PPC", false};
    case 1:
        return {"X86-64", true};
    default:
        return {Foundation::format("Unknown (%d)", architecture), true};
    }
}

std::string lastPathComponent(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string architectureName(const ZorvelCrashReportProcessorInfoPtr& code)
{
    if (!code || code->typeEncoding() != 1)
        return Unknown;
    switch (code->type()) {
    case 0x1000007:
        return "x86_64";
    case 7:
        return "i386";
    case 18:
        return "powerpc";
    case 12:
        switch (code->subtype()) {
        case 6:
            return "armv6";
        case 9:
            return "armv7";
        case 11:
            return "armv7s";
        default:
            return "arm-unknown";
        }
    default:
        return Unknown;
    }
}

std::string orUnknown(const std::optional<std::string>& text)
{
    return text ? *text : Unknown;
}

} // namespace

std::optional<Foundation::Data> ZorvelCrashReportTextFormatter::formatReport(const ZorvelCrashReport& report,
                                                                             Foundation::ErrorPtr*)
{
    return Foundation::Data::fromString(stringValueForCrashReport(report, m_textFormat));
}

std::string ZorvelCrashReportTextFormatter::formatStackFrame(const ZorvelCrashReportStackFrameInfo& frame,
                                                             long frameIndex, const ZorvelCrashReport& report,
                                                             bool lp64)
{
    uint64_t pc = frame.instructionPointer();
    std::string imageName = Unknown;
    uint64_t base = 0, offset = 0;
    if (auto image = report.imageForAddress(pc)) {
        imageName = lastPathComponent(image->imageName());
        base = image->imageBaseAddress();
        offset = pc - base;
    }
    std::string symbolText;
    if (const auto& symbol = frame.symbolInfo()) {
        std::string name = symbol->symbolName();
        int os = report.systemInfo()->operatingSystem();
        if (name.size() > 1 && name[0] == '_') {
            if (os == MacOSX || os == IPhoneOS || os == IPhoneSimulator)
                name.erase(0, 1);
            else if (os != Linux)
                Foundation::log("Symbol prefix rules are unknown for this OS!");
        }
        symbolText = Foundation::format("%s + %lld", name, (long long)(pc - symbol->startAddress()));
    } else {
        symbolText = Foundation::format("0x%llx + %lld", (unsigned long long)base, (long long)offset);
    }
    std::string address = lp64 ? Foundation::format("%016llx", (unsigned long long)pc)
                               : Foundation::format("%08llx", (unsigned long long)pc);
    return Foundation::format("%-4ld%-36s0x%s %s\n", frameIndex, imageName, address, symbolText);
}

std::string ZorvelCrashReportTextFormatter::stringValueForCrashReport(const ZorvelCrashReport& report, int)
{
    using Foundation::format;
    const auto& system = *report.systemInfo();
    CodeType code = codeTypeOf(report);
    std::string text;

    std::string model = report.hasMachineInfo() ? orUnknown(report.machineInfo()->modelName()) : Unknown;
    text += "Incident Identifier: TODO\n";
    text += "CrashReporter Key:   TODO\n";
    text += format("Hardware Model:      %s\n", model);

    std::string processName = Unknown, processId = Unknown, processPath = Unknown, parentName = Unknown,
                parentId = Unknown;
    if (report.hasProcessInfo()) {
        const auto& process = *report.processInfo();
        processName = orUnknown(process.processName());
        processId = std::to_string(process.processID());
        processPath = orUnknown(process.processPath());
        parentName = orUnknown(process.parentProcessName());
        parentId = std::to_string(process.parentProcessID());
    }
    text += format("Process:         %s [%s]\n", processName, processId);
    text += format("Path:            %s\n", processPath);
    text += format("Identifier:      %s\n", report.applicationInfo()->applicationIdentifier());
    text += format("Version:         %s\n", report.applicationInfo()->applicationVersion());
    text += format("Code Type:       %s\n", code.name);
    text += format("Parent Process:  %s [%s]\n", parentName, parentId);
    text += "\n";

    text +=
        format("Date/Time:       %s\n", system.timestamp() ? system.timestamp()->description() : "(null)");
    text += format("OS Version:      %s %s (%s)\n", osName(system.operatingSystem()),
                   system.operatingSystemVersion(), orUnknown(system.operatingSystemBuild()));
    text += "Report Version:  104\n";
    text += "\n";

    const auto& signal = *report.signalInfo();
    text += format("Exception Type:  %s\n", signal.name());
    text += format("Exception Codes: %s at 0x%llx\n", signal.code(), (unsigned long long)signal.address());
    const auto& threads = report.threads();
    auto firstCrashed =
        std::find_if(threads.begin(), threads.end(), [](const auto& t) { return t->crashed(); });
    if (firstCrashed != threads.end())
        text += format("Crashed Thread:  %ld\n", long((*firstCrashed)->threadNumber()));
    text += "\n";

    if (report.hasExceptionInfo()) {
        const auto& exception = *report.exceptionInfo();
        text += "Application Specific Information:\n";
        text += format("*** Terminating app due to uncaught exception '%s', reason: '%s'\n",
                       exception.exceptionName(), exception.exceptionReason());
        text += "\n";
        if (exception.stackFrames() && !exception.stackFrames()->empty()) {
            text += "Last Exception Backtrace:\n";
            long index = 0;
            for (const auto& frame : *exception.stackFrames())
                text += formatStackFrame(*frame, index++, report, code.lp64);
            text += "\n";
        }
    }

    std::shared_ptr<ZorvelCrashReportThreadInfo> crashed;
    for (const auto& thread : threads) {
        if (thread->crashed()) {
            text += format("Thread %ld Crashed:\n", long(thread->threadNumber()));
            crashed = thread;
        } else {
            text += format("Thread %ld:\n", long(thread->threadNumber()));
        }
        long index = 0;
        for (const auto& frame : thread->stackFrames())
            text += formatStackFrame(*frame, index++, report, code.lp64);
        text += "\n";
    }

    if (crashed) {
        text +=
            format("Thread %ld crashed with %s Thread State:\n", long(crashed->threadNumber()), code.name);
        bool arm = false;
        if (report.hasMachineInfo() && report.machineInfo()->processorInfo()) {
            const auto& processor = *report.machineInfo()->processorInfo();
            arm = processor.typeEncoding() == 1 && processor.type() == 12;
        }
        size_t count = 0;
        for (const auto& reg : crashed->registers()) {
            std::string name = arm && reg->registerName() == "r12" ? "ip" : reg->registerName();
            text += code.lp64 ? format("%6s: 0x%016llx ", name, (unsigned long long)reg->registerValue())
                              : format("%6s: 0x%08llx ", name, (unsigned long long)reg->registerValue());
            if (++count % 4 == 0)
                text += "\n";
        }
        if (count % 4 != 0)
            text += "\n";
        text += "\n";
    }

    text += "Binary Images:\n";
    auto images = report.images();
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
        return a->imageBaseAddress() < b->imageBaseAddress();
    });
    std::string processPathText =
        report.hasProcessInfo() ? orUnknown(report.processInfo()->processPath()) : "";
    for (const auto& image : images) {
        uint64_t base = image->imageBaseAddress();
        uint64_t end = image->imageSize() == 0 ? base : base + image->imageSize() - 1;
        const char* marker = report.hasProcessInfo() && report.processInfo()->processPath() &&
                                     image->imageName() == *report.processInfo()->processPath()
                                 ? "+"
                                 : " ";
        text += format(
            code.lp64 ? "%#18llx - %#18llx %s%s %s  <%s> %s\n" : "%#10llx - %#10llx %s%s %s  <%s> %s\n",
            (unsigned long long)base, (unsigned long long)end, marker, lastPathComponent(image->imageName()),
            architectureName(image->codeType()), orUnknown(image->imageUUID()), image->imageName());
    }
    return text;
}
