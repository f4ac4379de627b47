#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/RunLoop.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using namespace Foundation;

namespace {

// Records every event; reads (or writes) through `onEvent` as a real client would.
class RecordingDelegate : public StreamDelegate {
public:
    void stream(Stream& stream, StreamEvent event) override
    {
        events.push_back(event);
        if (onEvent)
            onEvent(stream, event);
    }
    bool ended() const
    {
        return !events.empty() &&
               (events.back() == StreamEvent::EndEncountered || events.back() == StreamEvent::ErrorOccurred);
    }

    std::vector<StreamEvent> events;
    std::function<void(Stream&, StreamEvent)> onEvent;
};

std::string patternBytes(size_t length)
{
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i)
        out[i] = char('a' + i % 26);
    return out;
}

std::string writeFixture(const std::string& name, const std::string& contents)
{
    std::string path = Testing::TestEnvironment::makeTempDir("streams") + "/" + name;
    EXPECT_TRUE(Data::fromString(contents).writeToFile(path, false));
    return path;
}

std::string readAll(InputStream& stream)
{
    std::string out;
    uint8_t buffer[1000];
    for (int64_t n; (n = stream.read(buffer, sizeof buffer)) > 0;)
        out.append(reinterpret_cast<char*>(buffer), size_t(n));
    return out;
}

using E = StreamEvent;

TEST(StreamTest, ScheduledFileStreamTellsOpenThenBytesAfterEachReadThenTheEnd)
{
    const std::string contents = patternBytes(10000);
    auto stream = InputStream::withFileAtPath(writeFixture("body.bin", contents));
    auto delegate = std::make_shared<RecordingDelegate>();
    std::string received;
    delegate->onEvent = [&](Stream& s, StreamEvent event) {
        if (event != E::HasBytesAvailable)
            return;
        uint8_t buffer[4096];
        int64_t n = static_cast<InputStream&>(s).read(buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        received.append(reinterpret_cast<char*>(buffer), size_t(n));
    };
    stream->setDelegate(delegate);
    stream->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Open);
    EXPECT_TRUE(delegate->events.empty()); // events come on a later turn of the loop

    ASSERT_TRUE(RunLoop::current().runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events,
              (std::vector<StreamEvent>{E::OpenCompleted, E::HasBytesAvailable, E::HasBytesAvailable,
                                        E::HasBytesAvailable, E::EndEncountered}));
    EXPECT_EQ(received, contents);
    EXPECT_EQ(stream->streamStatus(), StreamStatus::AtEnd);
    EXPECT_FALSE(stream->hasBytesAvailable());
    uint8_t byte;
    EXPECT_EQ(stream->read(&byte, 1), 0);

    stream->close();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Closed);
    EXPECT_FALSE(RunLoop::current().hasWorkInMode(DefaultRunLoopMode)); // closing left the loop
}

TEST(StreamTest, NothingIsToldAfterCloseAndStaleBytesEventsAreDropped)
{
    auto stream = InputStream::withData(Data::fromString(patternBytes(300)));
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->onEvent = [&](Stream& s, StreamEvent event) {
        if (event == E::OpenCompleted) {
            // Taking everything at once leaves the queued bytes event stale.
            EXPECT_EQ(readAll(static_cast<InputStream&>(s)).size(), 300u);
        }
    };
    stream->setDelegate(delegate);
    stream->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
    stream->open();
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events, (std::vector<StreamEvent>{E::OpenCompleted, E::EndEncountered}));

    auto second = InputStream::withData(Data::fromString(patternBytes(300)));
    auto closing = std::make_shared<RecordingDelegate>();
    closing->onEvent = [&](Stream& s, StreamEvent event) {
        uint8_t buffer[100];
        if (event == E::HasBytesAvailable) {
            static_cast<InputStream&>(s).read(buffer, sizeof buffer);
            s.close();
        }
    };
    second->setDelegate(closing);
    second->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
    second->open();
    RunLoop::current().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(closing->events, (std::vector<StreamEvent>{E::OpenCompleted, E::HasBytesAvailable}));
}

TEST(StreamTest, UnscheduledStreamsWorkSynchronously)
{
    auto stream = InputStream::withData(Data::fromString("hello, world"));
    uint8_t buffer[5];
    EXPECT_EQ(stream->read(buffer, sizeof buffer), -1); // not open yet
    stream->open();
    EXPECT_TRUE(stream->hasBytesAvailable());
    EXPECT_EQ(readAll(*stream), "hello, world");
    EXPECT_EQ(stream->streamStatus(), StreamStatus::AtEnd);

    auto empty = InputStream::withData(Data());
    empty->open();
    EXPECT_FALSE(empty->hasBytesAvailable());
    EXPECT_EQ(empty->read(buffer, sizeof buffer), 0);
}

TEST(StreamTest, MissingFileOpensIntoTheErrorStatusAndTellsTheDelegate)
{
    auto stream = InputStream::withFileAtPath(Testing::TestEnvironment::root() + "/no/such/file");
    auto delegate = std::make_shared<RecordingDelegate>();
    stream->setDelegate(delegate);
    stream->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
    stream->open();
    EXPECT_EQ(stream->streamStatus(), StreamStatus::Error);
    ASSERT_TRUE(stream->streamError());
    EXPECT_EQ(stream->streamError()->domain(), POSIXErrorDomain);
    EXPECT_EQ(stream->streamError()->code(), ENOENT);
    uint8_t byte;
    EXPECT_EQ(stream->read(&byte, 1), -1);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events, std::vector<StreamEvent>{E::ErrorOccurred});
}

TEST(StreamTest, FileOffsetPropertyStartsAReadAndReportsThePosition)
{
    auto stream = InputStream::withFileAtPath(writeFixture("offset.txt", "0123456789"));
    EXPECT_TRUE(stream->setPropertyForKey(Value(uint64_t(6)), StreamFileCurrentOffsetKey));
    stream->open();
    uint8_t buffer[2];
    ASSERT_EQ(stream->read(buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "67");
    EXPECT_EQ(stream->propertyForKey(StreamFileCurrentOffsetKey).integerValue(), 8);
    EXPECT_EQ(readAll(*stream), "89");
}

TEST(StreamTest, OutputStreamsWriteToMemoryAndToFilesFromTheStartOrAppended)
{
    auto memory = OutputStream::toMemory();
    auto delegate = std::make_shared<RecordingDelegate>();
    memory->setDelegate(delegate);
    memory->scheduleInRunLoop(RunLoop::current(), DefaultRunLoopMode);
    EXPECT_EQ(memory->write(reinterpret_cast<const uint8_t*>("x"), 1), -1); // not open yet
    memory->open();
    EXPECT_TRUE(memory->hasSpaceAvailable());
    EXPECT_EQ(memory->write(reinterpret_cast<const uint8_t*>("abc"), 3), 3);
    EXPECT_EQ(memory->write(reinterpret_cast<const uint8_t*>("def"), 3), 3);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return delegate->events.size() >= 2; }));
    EXPECT_EQ(delegate->events, (std::vector<StreamEvent>{E::OpenCompleted, E::HasSpaceAvailable}));
    memory->close();
    EXPECT_EQ(memory->propertyForKey(StreamDataWrittenToMemoryStreamKey).data().toString(), "abcdef");

    std::string path = writeFixture("out.txt", "old contents");
    auto appending = OutputStream::toFileAtPath(path, true);
    appending->open();
    EXPECT_EQ(appending->write(reinterpret_cast<const uint8_t*>("+more"), 5), 5);
    EXPECT_EQ(appending->propertyForKey(StreamFileCurrentOffsetKey).integerValue(), 17);
    appending->close();
    EXPECT_EQ(Data::contentsOfFile(path)->toString(), "old contents+more");

    auto replacing = OutputStream::toFileAtPath(path, false);
    replacing->open();
    EXPECT_EQ(replacing->write(reinterpret_cast<const uint8_t*>("new"), 3), 3);
    replacing->close();
    EXPECT_EQ(Data::contentsOfFile(path)->toString(), "new");

    auto unwritable = OutputStream::toFileAtPath(Testing::TestEnvironment::root() + "/no/such/dir/f", false);
    unwritable->open();
    EXPECT_EQ(unwritable->streamStatus(), StreamStatus::Error);
    EXPECT_EQ(unwritable->streamError()->code(), ENOENT);
}

} // namespace
