// The shell's question to the server --server names, asked on a thread of its own beside the
// launch, so that a server that does not answer holds nothing up (--for counts from the
// launch): does it answer its settings address (a HEAD of URL/data/init.json, which any HTTP
// answer passes) within AnswerLimit? When it does not, one line on the standard error says so,
// as the application runs on what its home holds and shows nothing of it on the screen (a
// server that stays silent fails the jobs: whenUnreachable). When it does and is an http://
// server, the CA it hands out is trusted for its address (ServerTrust), said in one line on the
// standard output. The address is expected from the start, so the application's TLS
// connections to it made before the answer (off the main thread) wait for that trust rather
// than fail without it. No line shows the address's user part.
//
//     ServerCheck check(options.server);   // before the launch
//     ... the run ...
//     check.finish();                      // the line comes in every run, however short
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class ServerCheck {
public:
    // How long the server has to answer at all.
    static constexpr std::chrono::seconds AnswerLimit{5};

    // Starts asking.
    explicit ServerCheck(std::string server);
    // Finishes.
    ~ServerCheck();
    ServerCheck(const ServerCheck&) = delete;
    ServerCheck& operator=(const ServerCheck&) = delete;

    // Waits until the question has ended (answered, or the server found unreachable), and its
    // line is written: within AnswerLimit of the start, and the CA's own fetch limit after it.
    void finish();

    // Calls `unreachable` on the main thread, once, with why ("the server URL cannot be reached:
    // <cause> (asked URL/data/init.json)") when the question finds a server that says nothing
    // within AnswerLimit (it took the connection, or the attempt, and went silent); at once when
    // it has already. The jobs fail on it rather than wait out the application's own, far longer
    // time-outs. A server that refuses at once is not told here: the application's requests fail
    // as quickly, and the jobs hear that from the application. Main thread.
    void whenUnreachable(std::function<void(const std::string& why)> unreachable);

private:
    struct Outcome;
    std::shared_ptr<Outcome> m_outcome;
    std::thread m_thread;
};
