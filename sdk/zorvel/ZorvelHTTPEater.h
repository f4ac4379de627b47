// The synchronous twin of the agent's HTTP task: the request is built the same way and run on
// the calling thread's run loop until the answer is in. Nothing in this system calls it.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelHTTPResponse;

class ZorvelHTTPEater {
public:
    ZorvelHTTPEater() = delete;
    static std::shared_ptr<ZorvelHTTPResponse> get(const std::string& url);
    static std::shared_ptr<ZorvelHTTPResponse> get(const std::string& url,
                                                   const std::optional<Foundation::Dictionary>& headerFields);
    static std::shared_ptr<ZorvelHTTPResponse> post(const std::string& url,
                                                    const std::optional<Foundation::Data>& body);
    static std::shared_ptr<ZorvelHTTPResponse>
    post(const std::string& url, const std::optional<Foundation::Data>& body,
         const std::optional<Foundation::Dictionary>& headerFields);
    static std::shared_ptr<ZorvelHTTPResponse>
    sendMethod(const std::string& method, const std::optional<Foundation::URL>& url,
               const std::optional<Foundation::Data>& body,
               const std::optional<Foundation::Dictionary>& headerFields, int32_t timeoutInterval);
    static std::string queryDictionaryToString(const Foundation::Dictionary& query);
    static std::optional<Foundation::URL> urlWithProtocol(const std::optional<std::string>& protocol,
                                                          const std::optional<std::string>& host, int port,
                                                          const std::optional<std::string>& path,
                                                          const std::optional<Foundation::Value>& query);
};
