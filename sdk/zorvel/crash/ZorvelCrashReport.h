// A stored crash report read back: checks the file's "zvcrash" header and version, decodes the
// message with protobuf-c and turns it into a tree of immutable model objects
// (ZorvelCrashReportModel.h) that the text formatter renders. A report that fails any check
// answers nothing and an error of CrashReporterErrorDomain; no partial report is ever answered.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "sdk/zorvel/crash/ZorvelCrashReportModel.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZorvelCrashReport : public Foundation::Named<ZorvelCrashReport, "ZorvelCrashReport"> {
public:
    // The report of a file's bytes, or null with the error set.
    static std::shared_ptr<ZorvelCrashReport> initWithData(const Foundation::Data& data,
                                                           Foundation::ErrorPtr* error);

    const std::shared_ptr<ZorvelCrashReportSystemInfo>& systemInfo() const { return m_systemInfo; }
    bool hasMachineInfo() const { return m_machineInfo != nullptr; }
    const std::shared_ptr<ZorvelCrashReportMachineInfo>& machineInfo() const { return m_machineInfo; }
    const std::shared_ptr<ZorvelCrashReportApplicationInfo>& applicationInfo() const
    {
        return m_applicationInfo;
    }
    bool hasProcessInfo() const { return m_processInfo != nullptr; }
    const std::shared_ptr<ZorvelCrashReportProcessInfo>& processInfo() const { return m_processInfo; }
    const std::shared_ptr<ZorvelCrashReportSignalInfo>& signalInfo() const { return m_signalInfo; }
    const std::vector<std::shared_ptr<ZorvelCrashReportThreadInfo>>& threads() const { return m_threads; }
    const std::vector<std::shared_ptr<ZorvelCrashReportBinaryImageInfo>>& images() const { return m_images; }
    bool hasExceptionInfo() const { return m_exceptionInfo != nullptr; }
    const std::shared_ptr<ZorvelCrashReportExceptionInfo>& exceptionInfo() const { return m_exceptionInfo; }

    // The first image, in report order, whose range holds the address; null when none does.
    std::shared_ptr<ZorvelCrashReportBinaryImageInfo> imageForAddress(uint64_t address) const;

    struct Builder;

private:
    std::shared_ptr<ZorvelCrashReportSystemInfo> m_systemInfo;
    std::shared_ptr<ZorvelCrashReportMachineInfo> m_machineInfo;
    std::shared_ptr<ZorvelCrashReportApplicationInfo> m_applicationInfo;
    std::shared_ptr<ZorvelCrashReportProcessInfo> m_processInfo;
    std::shared_ptr<ZorvelCrashReportSignalInfo> m_signalInfo;
    std::vector<std::shared_ptr<ZorvelCrashReportThreadInfo>> m_threads;
    std::vector<std::shared_ptr<ZorvelCrashReportBinaryImageInfo>> m_images;
    std::shared_ptr<ZorvelCrashReportExceptionInfo> m_exceptionInfo;
};
