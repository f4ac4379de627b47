// The agent's wrapping of the URL connection's two initialisers ("initWithRequest:delegate:"
// and "initWithRequest:delegate:startImmediately:" of "NSURLConnection"): for every connection
// the application makes with a mutable request, a DVDelegateProxy for its delegate is attached
// to the request (property "DV_PROTOCOL_DELEGATE_TRACKER"), through which the agent's
// URL-loading protocol passes upload progress on; the initialiser itself then runs as before.
// The protocol's own inner connections get none. Installed once when the agent starts,
// removed (test mode) by putting both saved initialisers back.
#pragma once

class DVNSURLSupport {
public:
    DVNSURLSupport() = delete;
    static bool instrumentNSURLConnection();
    static bool deinstrumentNSURLConnection();
    // Whether the initialiser of that selector is wrapped now.
    static bool isHooked(const char* selector);
};
