#include "sdk/zorvel/crash/ZorvelCrashReport.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "sdk/zorvel/crash/CrashFieldPack.h"
#include "sdk/zorvel/crash/crash_report.pb-c.h"

#include <cstring>

namespace {

using Message = Zvcrash__CrashReport;

struct MessageDeleter {
    void operator()(Message* message) const { zvcrash__crash_report__free_unpacked(message, nullptr); }
};

// The decoder's errors: a description with no underlying error. The descriptions stay in
// English: the application's string tables carry none of the agent's texts, so a lookup in
// them would answer the same words.
void crash_report_error(Foundation::ErrorPtr* error, int64_t code, const std::string& description)
{
    crash_populate_error(error, code, description);
}

// A failed extraction: code 2 with its localised description.
template <class T> std::shared_ptr<T> missing(Foundation::ErrorPtr* error, const char* description)
{
    crash_report_error(error, CrashReporterErrorCrashReportInvalid, description);
    return nullptr;
}

std::optional<std::string> optionalText(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

// The extraction steps, one per part of the report; each answers null with the error set.
struct ZorvelCrashReport::Builder {
    Foundation::ErrorPtr* error;

    std::shared_ptr<ZorvelCrashReportProcessorInfo> processor(const Zvcrash__CrashReport__Processor* message)
    {
        if (!message)
            return missing<ZorvelCrashReportProcessorInfo>(error,
                                                           "Crash report is missing processor info section");
        return std::make_shared<ZorvelCrashReportProcessorInfo>(
            message->has_encoding ? int(message->encoding) : 0, message->type, message->subtype);
    }

    std::shared_ptr<ZorvelCrashReportSystemInfo> system(const Zvcrash__CrashReport__SystemInfo* message)
    {
        if (!message)
            return missing<ZorvelCrashReportSystemInfo>(error,
                                                        "Crash report is missing System Information section");
        if (!message->os_version)
            return missing<ZorvelCrashReportSystemInfo>(
                error, "Crash report is missing System Information OS version field");
        std::optional<Foundation::Date> timestamp;
        if (message->timestamp != 0)
            timestamp = Foundation::Date(double(message->timestamp));
        return std::make_shared<ZorvelCrashReportSystemInfo>(
            int(message->operating_system), message->os_version, optionalText(message->os_build),
            int(message->architecture), timestamp);
    }

    std::shared_ptr<ZorvelCrashReportMachineInfo> machine(const Zvcrash__CrashReport__MachineInfo* message)
    {
        if (!message)
            return missing<ZorvelCrashReportMachineInfo>(
                error, "Crash report is missing Machine Information section");
        ZorvelCrashReportProcessorInfoPtr processorInfo;
        if (message->processor && !(processorInfo = processor(message->processor)))
            return nullptr;
        return std::make_shared<ZorvelCrashReportMachineInfo>(optionalText(message->model), processorInfo,
                                                              message->processor_count,
                                                              message->logical_processor_count);
    }

    std::shared_ptr<ZorvelCrashReportApplicationInfo>
    application(const Zvcrash__CrashReport__ApplicationInfo* message)
    {
        if (!message)
            return missing<ZorvelCrashReportApplicationInfo>(
                error, "Crash report is missing Application Information section");
        if (!message->identifier)
            return missing<ZorvelCrashReportApplicationInfo>(
                error, "Crash report is missing Application Information app identifier field");
        if (!message->version)
            return missing<ZorvelCrashReportApplicationInfo>(
                error, "Crash report is missing Application Information app version field");
        return std::make_shared<ZorvelCrashReportApplicationInfo>(message->identifier, message->version);
    }

    std::shared_ptr<ZorvelCrashReportProcessInfo> process(const Zvcrash__CrashReport__ProcessInfo* message)
    {
        if (!message)
            return missing<ZorvelCrashReportProcessInfo>(
                error, "Crash report is missing Process Information section");
        return std::make_shared<ZorvelCrashReportProcessInfo>(
            optionalText(message->process_name), message->process_id, optionalText(message->process_path),
            optionalText(message->parent_process_name), message->parent_process_id, message->native);
    }

    std::shared_ptr<ZorvelCrashReportSignalInfo> signal(const Zvcrash__CrashReport__Signal* message)
    {
        if (!message)
            return missing<ZorvelCrashReportSignalInfo>(error,
                                                        "Crash report is missing Signal Information section");
        if (!message->name)
            return missing<ZorvelCrashReportSignalInfo>(error, "Crash report is missing signal name field");
        if (!message->code)
            return missing<ZorvelCrashReportSignalInfo>(error, "Crash report is missing signal code field");
        return std::make_shared<ZorvelCrashReportSignalInfo>(message->name, message->code, message->address);
    }

    std::shared_ptr<ZorvelCrashReportSymbolInfo> symbol(const Zvcrash__CrashReport__Symbol* message)
    {
        if (!message || !message->name)
            return missing<ZorvelCrashReportSymbolInfo>(error, "Crash report is missing symbol information");
        return std::make_shared<ZorvelCrashReportSymbolInfo>(
            message->name, message->start_address, message->has_end_address ? message->end_address : 0);
    }

    std::shared_ptr<ZorvelCrashReportStackFrameInfo>
    frame(const Zvcrash__CrashReport__Thread__StackFrame* message)
    {
        if (!message)
            return missing<ZorvelCrashReportStackFrameInfo>(
                error, "Crash report is missing stack frame information");
        std::shared_ptr<ZorvelCrashReportSymbolInfo> symbolInfo;
        if (message->symbol && !(symbolInfo = symbol(message->symbol)))
            return nullptr;
        return std::make_shared<ZorvelCrashReportStackFrameInfo>(message->pc, symbolInfo);
    }

    std::optional<ZorvelCrashReportStackFrames> frames(size_t count,
                                                       Zvcrash__CrashReport__Thread__StackFrame** list)
    {
        ZorvelCrashReportStackFrames result;
        for (size_t i = 0; i < count; ++i) {
            auto info = frame(list[i]);
            if (!info)
                return std::nullopt;
            result.push_back(std::move(info));
        }
        return result;
    }

    bool threads(const Message* message, std::vector<std::shared_ptr<ZorvelCrashReportThreadInfo>>& out)
    {
        if (message->n_threads == 0) {
            missing<ZorvelCrashReportThreadInfo>(error, "Crash report is missing thread state information");
            return false;
        }
        for (size_t i = 0; i < message->n_threads; ++i) {
            const auto* thread = message->threads[i];
            auto stack = frames(thread->n_frames, thread->frames);
            if (!stack)
                return false;
            std::vector<std::shared_ptr<ZorvelCrashReportRegisterInfo>> registers;
            for (size_t r = 0; r < thread->n_registers; ++r) {
                if (!thread->registers[r]->name) {
                    crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                                       "Missing register name in register value");
                    return false;
                }
                registers.push_back(std::make_shared<ZorvelCrashReportRegisterInfo>(
                    thread->registers[r]->name, thread->registers[r]->value));
            }
            out.push_back(std::make_shared<ZorvelCrashReportThreadInfo>(
                int(thread->thread_number), std::move(*stack), thread->crashed, std::move(registers)));
        }
        return true;
    }

    bool images(const Message* message, std::vector<std::shared_ptr<ZorvelCrashReportBinaryImageInfo>>& out)
    {
        if (message->n_binary_images == 0) {
            missing<ZorvelCrashReportBinaryImageInfo>(error,
                                                      "Crash report is missing binary image information");
            return false;
        }
        for (size_t i = 0; i < message->n_binary_images; ++i) {
            const auto* image = message->binary_images[i];
            if (!image->name) {
                crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                                   "Missing image name in image record");
                return false;
            }
            std::optional<std::vector<uint8_t>> uuid;
            if (image->has_uuid && image->uuid.len > 0)
                uuid.emplace(image->uuid.data, image->uuid.data + image->uuid.len);
            ZorvelCrashReportProcessorInfoPtr codeType;
            if (image->code_type && !(codeType = processor(image->code_type)))
                return false;
            out.push_back(std::make_shared<ZorvelCrashReportBinaryImageInfo>(codeType, image->base_address,
                                                                             image->size, image->name, uuid));
        }
        return true;
    }

    std::shared_ptr<ZorvelCrashReportExceptionInfo> exception(const Zvcrash__CrashReport__Exception* message)
    {
        if (!message)
            return missing<ZorvelCrashReportExceptionInfo>(
                error, "Crash report is missing Exception Information section");
        if (!message->name)
            return missing<ZorvelCrashReportExceptionInfo>(error,
                                                           "Crash report is missing exception name field");
        if (!message->reason)
            return missing<ZorvelCrashReportExceptionInfo>(error,
                                                           "Crash report is missing exception reason field");
        std::optional<ZorvelCrashReportStackFrames> stack;
        if (message->n_frames > 0 && !(stack = frames(message->n_frames, message->frames)))
            return nullptr;
        return std::make_shared<ZorvelCrashReportExceptionInfo>(message->name, message->reason,
                                                                std::move(stack));
    }
};

ZorvelCrashReportBinaryImageInfo::ZorvelCrashReportBinaryImageInfo(
    ZorvelCrashReportProcessorInfoPtr codeType, uint64_t baseAddress, uint64_t size, std::string name,
    const std::optional<std::vector<uint8_t>>& uuid)
    : m_processorInfo(std::move(codeType)), m_baseAddress(baseAddress), m_imageSize(size),
      m_imageName(std::move(name))
{
    if (uuid) {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        for (uint8_t byte : *uuid) {
            text.push_back(digits[byte >> 4]);
            text.push_back(digits[byte & 15]);
        }
        m_imageUUID = std::move(text);
    }
}

std::shared_ptr<ZorvelCrashReport> ZorvelCrashReport::initWithData(const Foundation::Data& data,
                                                                   Foundation::ErrorPtr* error)
{
    if (data.length() <= 8) {
        crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                           "Could not decode truncated crash log");
        return nullptr;
    }
    if (std::memcmp(data.bytes(), "zvcrash", 7) != 0) {
        crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                           "Could not decode invalid crash log header");
        return nullptr;
    }
    if (data.bytes()[7] != 1) {
        crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                           Foundation::format("Could not decode unsupported crash report version: %d",
                                              int(data.bytes()[7])));
        return nullptr;
    }
    std::unique_ptr<Message, MessageDeleter> message(
        zvcrash__crash_report__unpack(nullptr, data.length() - 8, data.bytes() + 8));
    if (!message) {
        crash_report_error(error, CrashReporterErrorCrashReportInvalid,
                           "An unknown error occured decoding the crash report");
        return nullptr;
    }
    auto report = std::make_shared<ZorvelCrashReport>();
    Builder builder{error};
    if (!(report->m_systemInfo = builder.system(message->system_info)))
        return nullptr;
    if (message->machine_info && !(report->m_machineInfo = builder.machine(message->machine_info)))
        return nullptr;
    if (!(report->m_applicationInfo = builder.application(message->application_info)))
        return nullptr;
    if (message->process_info && !(report->m_processInfo = builder.process(message->process_info)))
        return nullptr;
    if (!(report->m_signalInfo = builder.signal(message->signal)))
        return nullptr;
    if (!builder.threads(message.get(), report->m_threads) ||
        !builder.images(message.get(), report->m_images))
        return nullptr;
    if (message->exception && !(report->m_exceptionInfo = builder.exception(message->exception)))
        return nullptr;
    return report;
}

std::shared_ptr<ZorvelCrashReportBinaryImageInfo> ZorvelCrashReport::imageForAddress(uint64_t address) const
{
    for (const auto& image : m_images)
        if (image->imageBaseAddress() <= address && address < image->imageBaseAddress() + image->imageSize())
            return image;
    return nullptr;
}
