// Crash reporting end to end: a child process enables the shared crash reporter and dies in
// one of the ways a process dies; the parent finds the report the child left, decodes it, starts
// the next session, which carries the report's bytes as its crash entry, and hands the upload to
// the demo collector, which names the signal and the function the crashed thread stopped in.
#include "sdk/zorvel/ZorvelSession.h"

#include "demo/DemoServer.h"
#include "demo/zorvel/Collector.h"
#include "demo/zorvel/EnvelopeReader.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "sdk/zorvel/Zorvel.h"
#include "sdk/zorvel/ZorvelAutoIncrement.h"
#include "sdk/zorvel/ZorvelImpl.h"
#include "sdk/zorvel/ZorvelNetworkUtil.h"
#include "sdk/zorvel/crash/ZorvelCrashReport.h"
#include "sdk/zorvel/crash/ZorvelCrashReporter.h"
#include "testing/ChildProcess.h"
#include "testing/CrashFaults.h"
#include "testing/LogCapture.h"
#include "testing/ManualClock.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Foundation::Data;

bool exceptionFramesName(const ZorvelCrashReportStackFrames& frames, const std::string& name)
{
    for (const auto& frame : frames)
        if (frame->symbolInfo() && frame->symbolInfo()->symbolName() == name)
            return true;
    return false;
}

TEST(ZorvelCrashReportingTest, EachWayToDieReachesTheNextStartsUploadAndTheCollectorsLog)
{
    const std::vector<Testing::CrashFault> cases = Testing::crashFaults();
    Foundation::Locale::setCurrentLocaleIdentifier("ru_RU");
    Testing::ManualClock clock{1357041600.0};
    auto reporter = ZorvelCrashReporter::initWithApplicationIdentifier("org.kelmora.agent", "4.2");
    std::vector<Data> uploads;
    auto environment = std::make_shared<ZorvelSession::Environment>();
    environment->appVersion = "4.2";
    environment->sendSessionsData = [&](Data body) { uploads.push_back(std::move(body)); };

    for (const Testing::CrashFault& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a key of its own, so its sessions are its own.
        std::string key = "KEY" + std::to_string(&c - cases.data());
        ZorvelAutoIncrement::instance().resetAll();
        ZorvelSession::sessionWithApiKey(key, Foundation::Date::now(), environment).reset();

        Testing::ChildEnd end = Testing::ChildProcess::fork([&] {
                                    if (!reporter->enableCrashReporter())
                                        _exit(90);
                                    c.crash();
                                    _exit(91);
                                }).finish();
        ASSERT_NE(end.signal, 0) << "exit status " << end.status;
        EXPECT_EQ(end.signal, c.signal) << "the child dies by its signal";

        std::optional<Data> bytes = reporter->loadPendingCrashReportData();
        ASSERT_TRUE(bytes) << "the child left no report";
        EXPECT_EQ(bytes->view().substr(0, 8), std::string_view("zvcrash\x01", 8));
        Foundation::ErrorPtr error;
        auto report = ZorvelCrashReport::initWithData(*bytes, &error);
        ASSERT_TRUE(report) << error->description();
        EXPECT_EQ(report->signalInfo()->name(), c.name);
        if (c.code)
            EXPECT_EQ(report->signalInfo()->code(), c.code);
        else
            EXPECT_EQ(report->signalInfo()->code().rfind("SEGV_", 0), 0u) << report->signalInfo()->code();
        EXPECT_EQ(report->applicationInfo()->applicationIdentifier(), "org.kelmora.agent");
        std::shared_ptr<ZorvelCrashReportThreadInfo> crashed;
        int crashedCount = 0;
        for (const auto& thread : report->threads())
            if (thread->crashed()) {
                crashed = thread;
                ++crashedCount;
            }
        ASSERT_EQ(crashedCount, 1);
        EXPECT_EQ(crashed->registers().size(), 21u);
        ASSERT_FALSE(crashed->stackFrames().empty());
        const auto& top = crashed->stackFrames().front()->symbolInfo();
        if (*c.topSymbol) {
            ASSERT_TRUE(top);
            EXPECT_EQ(top->symbolName(), c.topSymbol);
        }
        if (c.crash == fault_uncaught_exception) {
            ASSERT_TRUE(report->hasExceptionInfo());
            EXPECT_EQ(report->exceptionInfo()->exceptionName(), "NSInvalidArgumentException");
            EXPECT_EQ(report->exceptionInfo()->exceptionReason(), "no such show");
            ASSERT_TRUE(report->exceptionInfo()->stackFrames());
            EXPECT_TRUE(
                exceptionFramesName(*report->exceptionInfo()->stackFrames(), "fault_raise_exception"));
        } else {
            EXPECT_FALSE(report->hasExceptionInfo());
        }

        // The next start: the killed session's record carries the bytes as its crash entry.
        uploads.clear();
        auto next = ZorvelSession::sessionWithApiKey(key, Foundation::Date::now(), environment);
        next->sendSessionsToServerForCreateSession();
        EXPECT_FALSE(reporter->hasPendingCrashReport()) << "stored with the record, so purged";
        ASSERT_EQ(uploads.size(), 1u);
        Demo::Analytics::ReadResult read = Demo::Analytics::readEnvelope(uploads[0].view());
        ASSERT_TRUE(read.envelope) << read.error;
        ASSERT_EQ(read.envelope->sessions.size(), 1u);
        ASSERT_FALSE(read.envelope->sessions[0].errors.empty());
        const Demo::Analytics::ErrorEntry& entry = read.envelope->sessions[0].errors.back();
        EXPECT_EQ(entry.type, 3);
        EXPECT_EQ(entry.report, bytes->toString());

        Testing::LogCapture log;
        Demo::Analytics::Collector collector;
        EXPECT_EQ(collector.receive(uploads[0].view()).status, 200);
        std::string expected =
            "crash report " + std::to_string(bytes->length()) + " bytes: " + report->signalInfo()->name() +
            " " + report->signalInfo()->code() + " in " + (top ? top->symbolName() : std::string("???"));
        EXPECT_TRUE(log.contains(expected)) << expected;
    }
}

TEST(ZorvelCrashReportingTest, WithCrashReportingOnTheStartEnablesTheReporterAndErrorsCarryLiveReports)
{
    Demo::DemoServer server;
    Demo::DemoServer::Options options;
    options.shows = 1;
    options.dataDir = Testing::TestEnvironment::makeTempDir("demo");
    std::string failure;
    std::optional<Demo::DemoServer::Addresses> addresses = server.start(options, &failure);
    ASSERT_TRUE(addresses) << failure;
    ZorvelNetworkUtil::setAdServerHost("127.0.0.1");
    Zorvel::setServerURL(addresses->baseURL + "/aas.do");
    auto envelopes = [&](size_t count) {
        Foundation::RunLoop::main().runUntil(
            [&] { return server.peer<Demo::Analytics::Collector>().envelopes().size() >= count; },
            std::chrono::seconds(20));
        return server.peer<Demo::Analytics::Collector>().envelopes();
    };

    Testing::LogCapture log;
    Zorvel::setCrashReportingEnabled(true);
    Zorvel::startSession("ABCDEFGHIJ0123456789");
    EXPECT_TRUE(log.contains("Zorvel: crash reporting enabled"));
    EXPECT_FALSE(log.contains("Zorvel: Failed to initialize crash reporter"));
    EXPECT_TRUE(ZorvelCrashReporter::sharedReporter()->isEnabled());
    ASSERT_EQ(envelopes(1).size(), 1u);

    Zorvel::logError("load", "no catalogue", Foundation::Error::withDescription("Kelmora", 4, "offline"));
    ZorvelImpl::instance()->queue()->sync([] {});
    Foundation::NotificationCenter::defaultCenter().post(UIKit::ApplicationWillResignActiveNotification);
    std::vector<Demo::Analytics::Envelope> got = envelopes(2);
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got[1].sessions.size(), 1u);
    ASSERT_EQ(got[1].sessions[0].errors.size(), 1u);
    const Demo::Analytics::ErrorEntry& error = got[1].sessions[0].errors[0];
    EXPECT_EQ(error.errorId, "load");
    ASSERT_TRUE(error.report);
    Foundation::ErrorPtr decodeError;
    auto report = ZorvelCrashReport::initWithData(Data::fromString(*error.report), &decodeError);
    ASSERT_TRUE(report) << decodeError->description();
    EXPECT_EQ(report->signalInfo()->name(), "SIGTRAP");
    EXPECT_EQ(report->signalInfo()->code(), "TRAP_TRACE");
    int crashed = 0;
    for (const auto& thread : report->threads())
        crashed += thread->crashed();
    EXPECT_EQ(crashed, 1);
}

} // namespace
