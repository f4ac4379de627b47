// The switch of one piece of the agent's instrumentation: the URL connection's initialisers, wrapped so each
// connection is measured. The agent turns it on once when it starts
// (DrovaneAgentInternal::initializeInstrumentation) and off when a test destroys the agent. The measuring
// itself comes with the instrumentation; until then both calls leave the application's classes as they are.
#pragma once

class DVNSURLSupport {
public:
    DVNSURLSupport() = delete;
    static void instrumentNSURLConnection();
    static void deinstrumentNSURLConnection();
};
