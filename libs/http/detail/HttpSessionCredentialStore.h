// Credentials that worked, kept in memory for the rest of the run: one store for servers and
// one for proxies. An entry is found and dropped by the very credentials object it holds
// (never by equal contents), and storing an entry replaces the one holding the same object.
// Every operation is thread-safe. HttpRequest's session-store class operations forward here.
#pragma once

#include "libs/http/HttpSessionCredentials.h"

#include <mutex>
#include <vector>

class HttpSessionCredentialStore {
public:
    static HttpSessionCredentialStore& servers();
    static HttpSessionCredentialStore& proxies();

    std::vector<HttpSessionCredentials> entries() const;
    void store(HttpSessionCredentials entry);
    // Drops the first entry holding that very credentials object.
    void remove(const HttpCredentials& credentials);
    void clear();

private:
    mutable std::mutex m_lock;
    std::vector<HttpSessionCredentials> m_entries;
};
