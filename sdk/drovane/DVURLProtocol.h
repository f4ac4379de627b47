// The switch of one piece of the agent's instrumentation: the URL-loading protocol that measures every URL
// connection. The agent turns it on once when it starts (DrovaneAgentInternal::initializeInstrumentation) and
// off when a test destroys the agent. The measuring itself comes with the instrumentation; until then both
// calls leave the application's classes as they are.
#pragma once

class DVURLProtocol {
public:
    DVURLProtocol() = delete;
    static void registerWithURLLoading();
    static void unregisterFromURLLoading();
};
