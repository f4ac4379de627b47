// The reports one step of a request's thread sends to the main thread (delegate messages,
// progress, the network activity indicator) wake the main thread once, when the step ends,
// rather than once each: on a processor the two threads share, every wake-up would run the
// main thread, and switch back, in the middle of the step. The reports keep their places in
// the main thread's line among everything else posted there; only the wake-up waits for the
// end of the step, which never waits for the main thread itself.
//
// A step (a turn of the request's thread serving the request) opens one on its stack, and its
// end wakes the main thread for what was queued. One opened inside another (a step of a loop
// run inside a step, as a synchronous request runs its own) ends first and wakes the main
// thread for everything queued so far, so no report waits for the outer step's end.
#pragma once

#include <functional>

class HttpMainThreadReports {
public:
    HttpMainThreadReports();
    ~HttpMainThreadReports();
    HttpMainThreadReports(const HttpMainThreadReports&) = delete;
    HttpMainThreadReports& operator=(const HttpMainThreadReports&) = delete;

    // Runs `work` on the main thread: at once when called there; otherwise queued, without a
    // wake-up while a step is open on this thread, as a plain perform on the main thread when
    // none is.
    static void send(std::function<void()> work);
};
