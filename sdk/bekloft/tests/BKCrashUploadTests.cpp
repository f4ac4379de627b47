// The crash file's delivery: the crash-time POST to a scripted plain-HTTP listener on loopback
// (in this process, and from crashing children), the reply scanner, and the next launch's
// archive of earlier crash files.
#include "sdk/bekloft/BKCrashUpload.h"

#include "sdk/bekloft/BKApplicationInformation.h"
#include "sdk/bekloft/BKCrashCapture.h"
#include "sdk/bekloft/BKRemoteLog.h"
#include "sdk/bekloft/BKSDK.h"
#include "sdk/bekloft/tests/BekloftTestSupport.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/network/HostTable.h"
#include "testing/ChildProcess.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using BekloftTesting::fileBytes;

namespace BKCrashUploadTesting {

constexpr const char* Token = "0123456789abcdef0123456789abcdef";
constexpr const char* SDKHost = "sdk.beta.test";

// A plain TCP listener on 127.0.0.1 that reads each request whole (head and Content-Length
// bytes), keeps it, and answers with its script: a reply, silence (it holds the connection for
// two seconds), or hanging up without reading: it ends its side at once and closes a moment
// later with the client's bytes unread, so a client still sending meets a broken pipe.
class ScriptedListener {
public:
    enum class Mode { Reply, Silence, HangUp };

    ScriptedListener(Mode mode, std::string reply = {}) : m_mode(mode), m_reply(std::move(reply))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread is running its loop before the constructor returns: tests fork crashing
        // children, and a thread still being set up (allocating) while the process forks can
        // leave the child's allocator locked for good.
        std::promise<void> serving;
        auto started = serving.get_future();
        m_thread = std::thread([this, &serving] {
            serving.set_value();
            serve();
        });
        started.wait();
    }
    ~ScriptedListener()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    uint16_t port() const { return m_port; }
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    int connections() const { return m_connections.load(); }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int connection = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++m_connections;
            if (m_mode == Mode::HangUp) {
                ::shutdown(connection, SHUT_WR);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                ::close(connection);
                continue;
            }
            std::string request = readRequest(connection);
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            if (m_mode == Mode::Reply)
                (void)!::write(connection, m_reply.data(), m_reply.size());
            else
                std::this_thread::sleep_for(std::chrono::seconds(2));
            ::close(connection);
        }
    }

    static std::string readRequest(int connection)
    {
        std::string request;
        char buffer[4096];
        for (;;) {
            size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t at = request.find("Content-Length: ");
                size_t length = at == std::string::npos ? 0 : std::stoul(request.substr(at + 16));
                if (request.size() >= headEnd + 4 + length)
                    return request;
            }
            pollfd waiting{connection, POLLIN, 0};
            if (::poll(&waiting, 1, 3000) <= 0)
                return request;
            ssize_t count = ::read(connection, buffer, sizeof buffer);
            if (count <= 0)
                return request;
            request.append(buffer, size_t(count));
        }
    }

    Mode m_mode;
    std::string m_reply;
    int m_fd = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

std::string tokenHost()
{
    return BKCrypto::sha1(std::string(Token)) + "." + SDKHost;
}

// A crash file of `size` bytes (any bytes will do for the transport).
int crashFileOfSize(const std::string& path, size_t size)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    (void)!::write(fd, bytes.data(), bytes.size());
    return fd;
}

class BKCrashUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cache = bk_cache_directory();
        bk_set_sdk_host(SDKHost);
    }
    void TearDown() override { CFNetwork::HostTable::removeAll(); }

    // Points the token's host at the listener and prepares the upload.
    void prepareFor(const ScriptedListener& listener, bool overHTTP = true)
    {
        CFNetwork::HostTable::add(tokenHost(), {"127.0.0.1", listener.port()});
        bk_set_crash_upload_over_http(overHTTP);
        bk_prepare_crash_upload_now(std::string(Token));
    }

    std::string m_cache;
};

TEST_F(BKCrashUploadTest, TheTokenDigestIsKeptAsOneRaw)
{
    bk_prepare_crash_upload_now(std::string(Token));
    auto digest = Demo::Beta::decodeDocument(fileBytes(m_cache + "/app_token_sha1.mpack"));
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->stringValue(), BKCrypto::sha1(std::string(Token)));
    EXPECT_EQ(digest->stringValue().size(), 40u);
}

TEST_F(BKCrashUploadTest, TheRequestCarriesTheDigestHostTheLengthAndTheWholeFileAndA200OkAccepts)
{
    ScriptedListener listener(ScriptedListener::Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    prepareFor(listener);
    int fd = crashFileOfSize(m_cache + "/backtrace.mpack", 1000);
    EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), 0);
    ::close(fd);

    auto requests = listener.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string head = "POST /quillmark/1.0/sessions.mpack HTTP/1.1\r\nHost: " + tokenHost() +
                       "\r\nContent-Length: 1000\r\n\r\n";
    EXPECT_EQ(requests[0].substr(0, head.size()), head);
    EXPECT_EQ(requests[0].substr(head.size()), fileBytes(m_cache + "/backtrace.mpack"));

    // One attempt per process: the socket is gone.
    fd = crashFileOfSize(m_cache + "/backtrace.mpack", 10);
    EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), -1);
    ::close(fd);
    EXPECT_EQ(listener.connections(), 1);
}

TEST_F(BKCrashUploadTest, NothingGoesOutWhenTheServiceIsNotConfiguredForPlainHTTPOrTheDigestIsMissing)
{
    {
        ScriptedListener listener(ScriptedListener::Mode::Reply, "HTTP/1.1 200 OK\r\n\r\n");
        EXPECT_FALSE(bk_crash_upload_over_http()) << "off by default";
        prepareFor(listener, false);
        int fd = crashFileOfSize(m_cache + "/backtrace.mpack", 100);
        EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), -1);
        ::close(fd);
        EXPECT_EQ(listener.connections(), 0);
    }
    {
        ScriptedListener listener(ScriptedListener::Mode::Reply, "HTTP/1.1 200 OK\r\n\r\n");
        prepareFor(listener);
        ::unlink((m_cache + "/app_token_sha1.mpack").c_str());
        int fd = crashFileOfSize(m_cache + "/backtrace.mpack", 100);
        EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), -1);
        ::close(fd);
        EXPECT_EQ(listener.connections(), 0);
    }
}

TEST_F(BKCrashUploadTest, DescriptorZeroIsAUsableSocket)
{
    ScriptedListener listener(ScriptedListener::Mode::Reply, "HTTP/1.1 200 OK\r\n\r\n");
    int savedInput = ::dup(0);
    ::close(0);
    prepareFor(listener);
    int fd = crashFileOfSize(m_cache + "/backtrace.mpack", 100);
    EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), 0);
    ::close(fd);
    ::dup2(savedInput, 0);
    ::close(savedInput);
    EXPECT_EQ(listener.connections(), 1);
}

TEST_F(BKCrashUploadTest, APeerThatHangsUpDoesNotKillTheProcessWithSIGPIPE)
{
    ScriptedListener listener(ScriptedListener::Mode::HangUp);
    prepareFor(listener);
    // At crash time the handlers are back to the default action.
    ::signal(SIGPIPE, SIG_DFL);
    int fd = crashFileOfSize(m_cache + "/backtrace.mpack", 8 << 20);
    EXPECT_EQ(bk_send_crash_file(fd, m_cache.c_str()), -1);
    ::close(fd);
}

TEST(BKReplyScannerTest, OnlyAnExact200OkStatusLineIsAcceptedAndTheHeaderBlockEndsTheRead)
{
    struct Case {
        std::vector<std::string> pieces;
        bool accepted;
        bool done;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, true, true},
        {{"HTTP/1.0 200 OK\r\n\r\n"}, true, true},
        {{"HTTP/1.1 201 Created\r\n\r\n"}, false, true},
        {{"HTTP/1.1 200 Ok\r\n\r\n"}, false, true},
        {{"HTTP/1.1 200 OK "}, false, false},
        // The status is judged in the first piece; the header block may end in a later one.
        {{"HTTP/1.1 200 OK\r\nServer: x", "\r\nDate: y\r\n\r\n"}, true, true},
        {{"HTTP/1.1 200 OK\r\nServer: x\r\n"}, true, false},
        {{"HTTP/1.1 2", "00 OK\r\n\r\n"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pieces.front());
        bk_reply_scanner scanner{};
        for (const auto& piece : c.pieces)
            bk_scan_reply(&scanner, piece.data(), piece.size());
        EXPECT_EQ(scanner.accepted, c.accepted);
        EXPECT_EQ(scanner.done, c.done);
    }
}

extern "C" __attribute__((noinline)) void upload_child_crash()
{
    asm volatile("movl $1, 0" ::: "memory");
}

TEST_F(BKCrashUploadTest, ACrashSendsItsFileAndOnlyA200OkMarksItSent)
{
    struct Case {
        const char* what;
        ScriptedListener::Mode mode;
        const char* reply;
        bool marked;
    } cases[] = {
        {"200 OK", ScriptedListener::Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
        {"201", ScriptedListener::Mode::Reply, "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", false},
        {"Ok", ScriptedListener::Mode::Reply, "HTTP/1.1 200 Ok\r\nContent-Length: 0\r\n\r\n", false},
        {"silence", ScriptedListener::Mode::Silence, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedListener listener(c.mode, c.reply);
        CFNetwork::HostTable::add(tokenHost(), {"127.0.0.1", listener.port()});
        ::unlink((m_cache + "/backtrace.mpack").c_str());
        Testing::ChildEnd end = Testing::ChildProcess::fork([&] {
                                    ::signal(SIGSEGV, SIG_DFL);
                                    bk_set_crash_upload_over_http(true);
                                    bk_prepare_crash_upload_now(std::string(Token));
                                    bk_install_crash_handlers();
                                    upload_child_crash();
                                }).finish();
        ASSERT_NE(end.signal, 0);
        EXPECT_EQ(end.signal, SIGSEGV);

        std::string file = fileBytes(m_cache + "/backtrace.mpack");
        auto requests = listener.requests();
        ASSERT_EQ(requests.size(), 1u);
        size_t bodyStart = requests[0].find("\r\n\r\n") + 4;
        std::string body = requests[0].substr(bodyStart);
        EXPECT_NE(requests[0].find("\r\nContent-Length: " + std::to_string(file.size()) + "\r\n"),
                  std::string::npos);
        ASSERT_EQ(body.size(), file.size());
        EXPECT_EQ(file.substr(0, 5) == std::string("sent\0", 5), c.marked);
        EXPECT_EQ(file.substr(5), body.substr(5));
    }
}

TEST_F(BKCrashUploadTest, AtTheNextLaunchAnUnsentFileIsHandedOnAndASentOneIsDeleted)
{
    auto& files = Foundation::FileManager::defaultManager();
    std::string crashFile = m_cache + "/backtrace.mpack";
    std::string folder = m_cache + "/old_crashes";

    // A marked file from the last run is archived, then deleted without being sent.
    ::close(crashFileOfSize(crashFile, 50));
    bk_mark_file_sent(crashFile.c_str());
    std::vector<std::string> handed;
    bk_send_old_crash_reports([&](const std::string& path) { handed.push_back(path); });
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(files.fileExistsAtPath(crashFile));
    EXPECT_EQ(files.contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>{"?"}).size(), 0u);

    // An unmarked one is archived under a new name and handed on whole.
    ::close(crashFileOfSize(crashFile, 50));
    std::string bytes = fileBytes(crashFile);
    bk_send_old_crash_reports([&](const std::string& path) { handed.push_back(path); });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(Foundation::deletingLastPathComponent(handed[0]), folder);
    EXPECT_EQ(handed[0].substr(handed[0].size() - 12), ".crash.mpack");
    EXPECT_EQ(Foundation::lastPathComponent(handed[0]).size(), 36 + std::string(".crash.mpack").size());
    EXPECT_EQ(fileBytes(handed[0]), bytes);
    EXPECT_FALSE(files.fileExistsAtPath(crashFile));
}

} // namespace BKCrashUploadTesting
