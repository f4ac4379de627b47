// The shell's question to the server --server names, asked on a thread of its own beside the
// launch, so that a server that does not answer holds nothing up (--for counts from the
// launch): does it answer its settings address (a HEAD of URL/data/init.json, which any HTTP
// answer passes) within AnswerLimit? When it does not, one line on the standard error says so,
// as the application runs on what its home holds and shows nothing of it on the screen. When it
// does and is an http:// server, the CA it hands out is trusted for its address (ServerTrust),
// said in one line on the standard output. The address is expected from the start, so the
// application's TLS connections to it made before the answer (off the main thread) wait for
// that trust rather than fail without it. No line shows the address's user part.
//
// What the question found goes to those who wait for it on the main thread (whenFound): the
// jobs, which fail at once on a server that says nothing rather than wait out the
// application's far longer time-outs, and the reason a failed first update gives, which then
// needs to ask nothing more of the server.
//
//     ServerCheck check(options.server);   // before the launch
//     check.whenFound([](const ServerCheck::Finding& found) { ... });
//     ... the run ...
//     check.finish();                      // the line comes in every run, however short
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class ServerCheck {
public:
    // How long the server has to answer at all.
    static constexpr std::chrono::seconds AnswerLimit{5};

    struct Finding {
        // It gave an HTTP answer (of any status).
        bool answered = false;
        // It said nothing within AnswerLimit: it took the connection, or the attempt, and went
        // silent (where a refusal ends the attempt at once).
        bool silent = false;
        // Why it cannot be reached: the failure's own text ("The request timed out."); empty
        // when it answered.
        std::string cause;
        // The same as the shell's line says it: "the server URL cannot be reached: <cause>
        // (asked URL/data/init.json)"; empty when it answered.
        std::string why;
    };

    // Starts asking. With `endsOnSilence` (a job runs, which ends the run once the server is
    // found silent), the connections to the server's TLS side that wait for its CA are not let
    // go then: none of them could be answered, and so none is setting up TLS while the process
    // ends (the TLS library is torn down at the exit).
    explicit ServerCheck(std::string server, bool endsOnSilence = false);
    // Finishes.
    ~ServerCheck();
    ServerCheck(const ServerCheck&) = delete;
    ServerCheck& operator=(const ServerCheck&) = delete;

    // Waits until the question has ended (answered, or the server found unreachable), and its
    // line is written: within AnswerLimit of the start, and the CA's own fetch limit after it.
    void finish();

    // Calls `found` on the main thread, once, with what the question found, as soon as it has
    // ended (within AnswerLimit of the start, before the CA is fetched), or in the main loop's
    // next turn when it has. Listeners are called in the order they were given. Main thread.
    void whenFound(std::function<void(const Finding&)> found);
    // What the question found; nothing while it is asking. Any thread.
    std::optional<Finding> found() const;

private:
    struct Outcome;
    std::shared_ptr<Outcome> m_outcome;
    std::thread m_thread;
};
