// Answers a loopback server gives to see whether a client bounds what it reads, and the two
// figures the client is judged by. The answers: a 100 MB body without a length reached through
// a redirect, a body that never ends (chunked), a 100 MB body whose length is announced, and a
// small body trickled a byte at a time, which keeps the connection alive long past any sane
// total time. A bounded client fails the first three with -1103 and the trickle with -1001.
//
//     Testing::HostileProbe probe;
//     Testing::serveHostile(server, "/ad", Testing::HostileAnswer::EndlessChunked);
//     load(server.url("/ad"));
//     probe.expectWithin(16, 0.25, "endless ad");
//
// A trickle's total time limit is outlasted on the manual clock (outlastTrickle), so a test of
// a minute's limit takes seconds. The probe reads the process's peak memory growth (testing/MemoryPeak) and
// the main loop's longest stall (testing/MainLoopHeartbeat) since it was made; each bound gets the build's
// allowance on top, so it still tells megabytes from the gigabytes a fault costs.
#pragma once

#include "testing/HttpServer.h"
#include "testing/MainLoopHeartbeat.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPeak.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Testing {

enum class HostileAnswer { HugeAfterRedirect, EndlessChunked, AnnouncedTooLarge, Trickle };

struct HostileCase {
    const char* name;
    HostileAnswer answer;
    int errorCode; // the URL error a bounded client fails with
};

// What a hostile body is: 100 MB, far past any answer a client here expects.
inline constexpr uint64_t HostileBodyBytes = uint64_t(100) << 20;
// The trickle: this many bytes, one every TrickleInterval (about a minute in all).
inline constexpr size_t TrickleBytes = 1200;
inline constexpr std::chrono::milliseconds TrickleInterval{50};

// Registers `path` (and, for the redirect, `path` + "/body") on the server; the answer with the
// body carries the header fields given (an SDK's own, as its peer would send them).
void serveHostile(HttpServer& server, const std::string& path, HostileAnswer answer,
                  const std::string& contentType = "text/html", const HttpHeaders& headers = {});
// The four answers, for a table of cases.
const std::vector<HostileCase>& hostileCases();
// "HugeAfterRedirect" and so on, for test names.
std::string hostileCaseName(const HostileCase& hostile);

// Outlasts a trickle on the manual clock: moves it past `limit` two seconds at a time, giving
// the trickle's bytes real time to arrive between the steps (so no idle time-out fires, as none
// would against a live server), until `done`. False when `done` never came.
bool outlastTrickle(ManualClock& clock, std::chrono::seconds limit, const std::function<bool()>& done);

class HostileProbe {
public:
    HostileProbe() = default;
    HostileProbe(const HostileProbe&) = delete;
    HostileProbe& operator=(const HostileProbe&) = delete;

    double growthMb() const { return m_peak.growthMb(); }
    double longestStallSeconds() const { return m_heartbeat.longestStall().count(); }
    // Expects the growth within `memoryMb` and the longest stall within `stallSeconds` (each
    // plus the build's allowance) and prints both figures under `name`.
    void expectWithin(double memoryMb, double stallSeconds, const std::string& name) const;

private:
    MemoryPeak m_peak;
    MainLoopHeartbeat m_heartbeat;
};

// One hostile load as a test runs it: the trickle against the manual clock (installed when the
// run is made, so make it before the load starts), the others in real time with a probe.
//
//     Testing::HostileRun run(hostile);
//     startTheLoad();
//     ASSERT_TRUE(run.waitUntil([&] { return failed; }, Sdk::TotalTimeLimit));
//     EXPECT_TRUE(log.contains(run.limitLogLine(Sdk::TotalTimeLimit)));
//     run.expectWithin(16, 0.1, hostile.name);
class HostileRun {
public:
    explicit HostileRun(const HostileCase& hostile);
    HostileRun(const HostileRun&) = delete;
    HostileRun& operator=(const HostileRun&) = delete;

    bool isTrickle() const { return m_case.answer == HostileAnswer::Trickle; }
    // Waits until `done` (a minute at most; the trickle: past `timeLimit` on the manual clock).
    bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeLimit);
    // The probe's check (see HostileProbe); nothing for the trickle, which costs neither.
    void expectWithin(double memoryMb, double stallSeconds, const std::string& name) const;
    // What the URL loading logs when the limit ends the load.
    std::string limitLogLine(std::chrono::seconds timeLimit) const;

private:
    HostileCase m_case;
    std::optional<ManualClock> m_clock;
    std::optional<HostileProbe> m_probe;
};

} // namespace Testing
