// The kernel's named facts (`sysctlbyname`) and the network interface's hardware address,
// answered from the current device profile as the device would answer them: the SDKs read
// "hw.machine" for the model, "hw.physmem" and "hw.cpufrequency" for their reports,
// "kern.osversion" for crash reports, and the "en0" address for device identifiers.
// A name the device does not know answers nothing, as a failed call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace System {

// Text facts: "hw.machine", "hw.model", "kern.osversion", "kern.osrelease", "kern.ostype".
// Nothing for an unknown name or one whose value is a number.
std::optional<std::string> sysctlString(std::string_view name);

// Number facts: "hw.ncpu", "hw.physicalcpu", "hw.physicalcpu_max", "hw.logicalcpu",
// "hw.logicalcpu_max", "hw.memsize", "hw.physmem" (capped at 32 bits, as a 32-bit kernel
// gives it), "hw.cpufrequency", "hw.busfrequency", "hw.cputype", "hw.cpusubtype", and
// "kern.boottime" (whole seconds since 1970 at which this process started). Nothing for an
// unknown name or one whose value is text.
std::optional<int64_t> sysctlInt(std::string_view name);

// The link-layer address of a network interface; only "en0" has one.
std::optional<std::array<uint8_t, 6>> hardwareAddress(std::string_view interfaceName);
// The same as six upper-case hex pairs joined by colons ("02:4B:4C:4D:00:01").
std::optional<std::string> hardwareAddressText(std::string_view interfaceName);

} // namespace System
