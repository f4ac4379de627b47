// The immutable parts of a decoded crash report (ZorvelCrashReport): system, machine, processor,
// application, process, signal, threads with their frames, symbols and registers, binary images
// and the uncaught exception. Small value-like objects kept together here because they only exist
// as one tree, built by the decoder and read by the text formatter.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZorvelCrashReportProcessorInfo
    : public Foundation::Named<ZorvelCrashReportProcessorInfo, "ZorvelCrashReportProcessorInfo"> {
public:
    ZorvelCrashReportProcessorInfo(int typeEncoding, uint64_t type, uint64_t subtype)
        : m_typeEncoding(typeEncoding), m_type(type), m_subtype(subtype)
    {
    }
    int typeEncoding() const { return m_typeEncoding; }
    uint64_t type() const { return m_type; }
    uint64_t subtype() const { return m_subtype; }

private:
    int m_typeEncoding;
    uint64_t m_type;
    uint64_t m_subtype;
};
using ZorvelCrashReportProcessorInfoPtr = std::shared_ptr<ZorvelCrashReportProcessorInfo>;

class ZorvelCrashReportSystemInfo
    : public Foundation::Named<ZorvelCrashReportSystemInfo, "ZorvelCrashReportSystemInfo"> {
public:
    ZorvelCrashReportSystemInfo(int operatingSystem, std::string version, std::optional<std::string> build,
                                int architecture, std::optional<Foundation::Date> timestamp)
        : m_operatingSystem(operatingSystem), m_osVersion(std::move(version)), m_osBuild(std::move(build)),
          m_architecture(architecture), m_timestamp(timestamp)
    {
    }
    int operatingSystem() const { return m_operatingSystem; }
    const std::string& operatingSystemVersion() const { return m_osVersion; }
    const std::optional<std::string>& operatingSystemBuild() const { return m_osBuild; }
    int architecture() const { return m_architecture; }
    // None for a timestamp of 0.
    std::optional<Foundation::Date> timestamp() const { return m_timestamp; }

private:
    int m_operatingSystem;
    std::string m_osVersion;
    std::optional<std::string> m_osBuild;
    int m_architecture;
    std::optional<Foundation::Date> m_timestamp;
};

class ZorvelCrashReportMachineInfo
    : public Foundation::Named<ZorvelCrashReportMachineInfo, "ZorvelCrashReportMachineInfo"> {
public:
    ZorvelCrashReportMachineInfo(std::optional<std::string> modelName,
                                 ZorvelCrashReportProcessorInfoPtr processor, unsigned processorCount,
                                 unsigned logicalProcessorCount)
        : m_modelName(std::move(modelName)), m_processorInfo(std::move(processor)),
          m_processorCount(processorCount), m_logicalProcessorCount(logicalProcessorCount)
    {
    }
    const std::optional<std::string>& modelName() const { return m_modelName; }
    const ZorvelCrashReportProcessorInfoPtr& processorInfo() const { return m_processorInfo; }
    unsigned processorCount() const { return m_processorCount; }
    unsigned logicalProcessorCount() const { return m_logicalProcessorCount; }

private:
    std::optional<std::string> m_modelName;
    ZorvelCrashReportProcessorInfoPtr m_processorInfo;
    unsigned m_processorCount;
    unsigned m_logicalProcessorCount;
};

class ZorvelCrashReportApplicationInfo
    : public Foundation::Named<ZorvelCrashReportApplicationInfo, "ZorvelCrashReportApplicationInfo"> {
public:
    ZorvelCrashReportApplicationInfo(std::string identifier, std::string version)
        : m_applicationIdentifier(std::move(identifier)), m_applicationVersion(std::move(version))
    {
    }
    const std::string& applicationIdentifier() const { return m_applicationIdentifier; }
    const std::string& applicationVersion() const { return m_applicationVersion; }

private:
    std::string m_applicationIdentifier;
    std::string m_applicationVersion;
};

class ZorvelCrashReportProcessInfo
    : public Foundation::Named<ZorvelCrashReportProcessInfo, "ZorvelCrashReportProcessInfo"> {
public:
    ZorvelCrashReportProcessInfo(std::optional<std::string> name, unsigned pid,
                                 std::optional<std::string> path, std::optional<std::string> parentName,
                                 unsigned parentPid, bool native)
        : m_processName(std::move(name)), m_processID(pid), m_processPath(std::move(path)),
          m_parentProcessName(std::move(parentName)), m_parentProcessID(parentPid), m_native(native)
    {
    }
    const std::optional<std::string>& processName() const { return m_processName; }
    unsigned processID() const { return m_processID; }
    const std::optional<std::string>& processPath() const { return m_processPath; }
    const std::optional<std::string>& parentProcessName() const { return m_parentProcessName; }
    unsigned parentProcessID() const { return m_parentProcessID; }
    bool native() const { return m_native; }

private:
    std::optional<std::string> m_processName;
    unsigned m_processID;
    std::optional<std::string> m_processPath;
    std::optional<std::string> m_parentProcessName;
    unsigned m_parentProcessID;
    bool m_native;
};

class ZorvelCrashReportSignalInfo
    : public Foundation::Named<ZorvelCrashReportSignalInfo, "ZorvelCrashReportSignalInfo"> {
public:
    ZorvelCrashReportSignalInfo(std::string name, std::string code, uint64_t address)
        : m_name(std::move(name)), m_code(std::move(code)), m_address(address)
    {
    }
    const std::string& name() const { return m_name; }
    const std::string& code() const { return m_code; }
    uint64_t address() const { return m_address; }

private:
    std::string m_name;
    std::string m_code;
    uint64_t m_address;
};

class ZorvelCrashReportSymbolInfo
    : public Foundation::Named<ZorvelCrashReportSymbolInfo, "ZorvelCrashReportSymbolInfo"> {
public:
    ZorvelCrashReportSymbolInfo(std::string name, uint64_t startAddress, uint64_t endAddress)
        : m_symbolName(std::move(name)), m_startAddress(startAddress), m_endAddress(endAddress)
    {
    }
    const std::string& symbolName() const { return m_symbolName; }
    uint64_t startAddress() const { return m_startAddress; }
    // 0 when unknown.
    uint64_t endAddress() const { return m_endAddress; }

private:
    std::string m_symbolName;
    uint64_t m_startAddress;
    uint64_t m_endAddress;
};

class ZorvelCrashReportStackFrameInfo
    : public Foundation::Named<ZorvelCrashReportStackFrameInfo, "ZorvelCrashReportStackFrameInfo"> {
public:
    ZorvelCrashReportStackFrameInfo(uint64_t instructionPointer,
                                    std::shared_ptr<ZorvelCrashReportSymbolInfo> symbol)
        : m_instructionPointer(instructionPointer), m_symbolInfo(std::move(symbol))
    {
    }
    uint64_t instructionPointer() const { return m_instructionPointer; }
    const std::shared_ptr<ZorvelCrashReportSymbolInfo>& symbolInfo() const { return m_symbolInfo; }

private:
    uint64_t m_instructionPointer;
    std::shared_ptr<ZorvelCrashReportSymbolInfo> m_symbolInfo;
};
using ZorvelCrashReportStackFrames = std::vector<std::shared_ptr<ZorvelCrashReportStackFrameInfo>>;

class ZorvelCrashReportRegisterInfo
    : public Foundation::Named<ZorvelCrashReportRegisterInfo, "ZorvelCrashReportRegisterInfo"> {
public:
    ZorvelCrashReportRegisterInfo(std::string name, uint64_t value)
        : m_registerName(std::move(name)), m_registerValue(value)
    {
    }
    const std::string& registerName() const { return m_registerName; }
    uint64_t registerValue() const { return m_registerValue; }

private:
    std::string m_registerName;
    uint64_t m_registerValue;
};

class ZorvelCrashReportThreadInfo
    : public Foundation::Named<ZorvelCrashReportThreadInfo, "ZorvelCrashReportThreadInfo"> {
public:
    ZorvelCrashReportThreadInfo(int number, ZorvelCrashReportStackFrames frames, bool crashed,
                                std::vector<std::shared_ptr<ZorvelCrashReportRegisterInfo>> registers)
        : m_threadNumber(number), m_stackFrames(std::move(frames)), m_crashed(crashed),
          m_registers(std::move(registers))
    {
    }
    int threadNumber() const { return m_threadNumber; }
    const ZorvelCrashReportStackFrames& stackFrames() const { return m_stackFrames; }
    bool crashed() const { return m_crashed; }
    const std::vector<std::shared_ptr<ZorvelCrashReportRegisterInfo>>& registers() const
    {
        return m_registers;
    }

private:
    int m_threadNumber;
    ZorvelCrashReportStackFrames m_stackFrames;
    bool m_crashed;
    std::vector<std::shared_ptr<ZorvelCrashReportRegisterInfo>> m_registers;
};

class ZorvelCrashReportBinaryImageInfo
    : public Foundation::Named<ZorvelCrashReportBinaryImageInfo, "ZorvelCrashReportBinaryImageInfo"> {
public:
    // The UUID bytes become lower-case hexadecimal text, two digits per byte.
    ZorvelCrashReportBinaryImageInfo(ZorvelCrashReportProcessorInfoPtr codeType, uint64_t baseAddress,
                                     uint64_t size, std::string name,
                                     const std::optional<std::vector<uint8_t>>& uuid);
    const ZorvelCrashReportProcessorInfoPtr& codeType() const { return m_processorInfo; }
    uint64_t imageBaseAddress() const { return m_baseAddress; }
    uint64_t imageSize() const { return m_imageSize; }
    const std::string& imageName() const { return m_imageName; }
    bool hasImageUUID() const { return m_imageUUID.has_value(); }
    const std::optional<std::string>& imageUUID() const { return m_imageUUID; }

private:
    ZorvelCrashReportProcessorInfoPtr m_processorInfo;
    uint64_t m_baseAddress;
    uint64_t m_imageSize;
    std::string m_imageName;
    std::optional<std::string> m_imageUUID;
};

class ZorvelCrashReportExceptionInfo
    : public Foundation::Named<ZorvelCrashReportExceptionInfo, "ZorvelCrashReportExceptionInfo"> {
public:
    ZorvelCrashReportExceptionInfo(std::string name, std::string reason,
                                   std::optional<ZorvelCrashReportStackFrames> frames = std::nullopt)
        : m_name(std::move(name)), m_reason(std::move(reason)), m_stackFrames(std::move(frames))
    {
    }
    const std::string& exceptionName() const { return m_name; }
    const std::string& exceptionReason() const { return m_reason; }
    // None when the exception carried no frames.
    const std::optional<ZorvelCrashReportStackFrames>& stackFrames() const { return m_stackFrames; }

private:
    std::string m_name;
    std::string m_reason;
    std::optional<ZorvelCrashReportStackFrames> m_stackFrames;
};
