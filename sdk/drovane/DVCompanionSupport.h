// The switch of one piece of the agent's instrumentation: a second request class, instrumented only where it
// exists. The agent turns it on once when it starts (DrovaneAgentInternal::initializeInstrumentation) and off
// when a test destroys the agent. The measuring itself comes with the instrumentation; until then both calls
// leave the application's classes as they are.
#pragma once

class DVCompanionSupport {
public:
    DVCompanionSupport() = delete;
    static void instrumentCompanion();
    static void deinstrumentCompanion();
};
