#include "testing/HostileAnswers.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace Testing {

namespace {

// More than a test could ever read: the body ends only when the client goes away.
constexpr uint64_t Endless = uint64_t(1) << 40;

} // namespace

void serveHostile(HttpServer& server, const std::string& path, HostileAnswer answer,
                  const std::string& contentType, const HttpHeaders& headers)
{
    auto on = [&](const std::string& at, std::function<void(HttpResponse&)> fill) {
        server.on("*", at, [headers, fill](const HttpRequest&, HttpResponse& w) {
            w.headers.append(headers.fields());
            fill(w);
        });
    };
    switch (answer) {
    case HostileAnswer::HugeAfterRedirect:
        server.on("*", path,
                  [path](const HttpRequest&, HttpResponse& w) { w.redirect(302, path + "/body"); });
        on(path + "/body", [contentType](HttpResponse& w) {
            w.setGeneratedBody(HostileBodyBytes, HttpResponse::patternGenerator(), contentType);
            w.setChunked(64 * 1024); // no length: only the bytes tell
        });
        break;
    case HostileAnswer::EndlessChunked:
        on(path, [contentType](HttpResponse& w) {
            w.setGeneratedBody(Endless, HttpResponse::patternGenerator(), contentType);
            w.setChunked(64 * 1024);
        });
        break;
    case HostileAnswer::AnnouncedTooLarge:
        on(path, [contentType](HttpResponse& w) {
            w.setGeneratedBody(HostileBodyBytes, HttpResponse::patternGenerator(), contentType);
        });
        break;
    case HostileAnswer::Trickle:
        on(path, [contentType](HttpResponse& w) {
            w.setBody(std::string(TrickleBytes, ' '), contentType);
            w.setThrottle(1, TrickleInterval);
        });
        break;
    }
}

const std::vector<HostileCase>& hostileCases()
{
    static const std::vector<HostileCase> cases = {
        {"HugeAfterRedirect", HostileAnswer::HugeAfterRedirect, -1103},
        {"EndlessChunked", HostileAnswer::EndlessChunked, -1103},
        {"AnnouncedTooLarge", HostileAnswer::AnnouncedTooLarge, -1103},
        {"Trickle", HostileAnswer::Trickle, -1001},
    };
    return cases;
}

std::string hostileCaseName(const HostileCase& hostile)
{
    return hostile.name;
}

bool outlastTrickle(ManualClock& clock, std::chrono::seconds limit, const std::function<bool()>& done)
{
    constexpr double Step = 2;
    for (double moved = 0; moved < double(limit.count()) + 2 * Step && !done(); moved += Step) {
        Foundation::RunLoop::main().runUntil(done, 3 * TrickleInterval);
        clock.advanceAndRun(Step);
    }
    return Foundation::RunLoop::main().runUntil(done, std::chrono::seconds(5));
}

void HostileProbe::expectWithin(double memoryMb, double stallSeconds, const std::string& name) const
{
    double growth = growthMb();
    double stall = longestStallSeconds();
    std::printf("%s: peak memory growth %.1f MB, longest main-loop stall %.3f s\n", name.c_str(), growth,
                stall);
    if (m_peak.available()) {
        EXPECT_LT(growth, memoryMb + MemoryPeak::allocatorAllowanceMb())
            << name << ": peak memory growth, MB";
    }
    EXPECT_LT(stall, stallSeconds + MainLoopHeartbeat::stallMargin().count())
        << name << ": longest main-loop stall, s";
}

HostileRun::HostileRun(const HostileCase& hostile) : m_case(hostile)
{
    if (isTrickle())
        m_clock.emplace();
    else
        m_probe.emplace();
}

bool HostileRun::waitUntil(const std::function<bool()>& done, std::chrono::seconds timeLimit)
{
    if (m_clock)
        return outlastTrickle(*m_clock, timeLimit, done);
    return Foundation::RunLoop::main().runUntil(done, std::chrono::minutes(1));
}

void HostileRun::expectWithin(double memoryMb, double stallSeconds, const std::string& name) const
{
    if (m_probe)
        m_probe->expectWithin(memoryMb, stallSeconds, name);
}

std::string HostileRun::limitLogLine(std::chrono::seconds timeLimit) const
{
    return isTrickle() ? "did not finish within " + std::to_string(timeLimit.count()) + " s"
                       : std::string("is larger than the limit");
}

} // namespace Testing
