// The shell's question to the server --server names, asked on a thread of its own beside the
// launch, so that a server that does not answer holds nothing up (--for counts from the
// launch): does it answer its settings address (a HEAD of URL/data/init.json, which any HTTP
// answer passes) within AnswerLimit? When it does not, one line on the standard error says so,
// as the application runs on what its home holds and shows nothing of it on the screen. When it
// does and is an http:// server, the CA it hands out is trusted for its address (ServerTrust),
// said in one line on the standard output. The address is expected from the start, so the
// application's TLS connections to it made before the answer (off the main thread) wait for
// that trust rather than fail without it.
//
//     ServerCheck check(options.server);   // before the launch
//     ... the run ...
//     check.finish();                      // the line comes in every run, however short
#pragma once

#include <chrono>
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

private:
    std::thread m_thread;
};
