// The switch of one piece of the agent's instrumentation: the HTTP request library's start, finish and
// failure hooks. The agent turns it on once when it starts (DrovaneAgentInternal::initializeInstrumentation)
// and off when a test destroys the agent. The measuring itself comes with the instrumentation;
// until then both calls leave the application's classes as they are.
#pragma once

class DVASISupport {
public:
    DVASISupport() = delete;
    static void instrumentHttp();
    static void deinstrumentHttp();
};
