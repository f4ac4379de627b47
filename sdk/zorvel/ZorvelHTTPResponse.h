// What the agent's HTTP task hands its delegate: the status code (0 when no HTTP answer came),
// the body, every header under its lower-cased name, and the connection's error. In debug mode
// the uploader saves replies to disk ("zorvelResponse<seconds>" in the storage folder, the newest
// ten kept); a saved reply can be read back in place of an upload (the agent's saved-response URL).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/network/URLResponse.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZorvelHTTPResponse : public Foundation::Named<ZorvelHTTPResponse, "ZorvelHTTPResponse"> {
public:
    // From a URL response: with one present, the body, its status and its headers; the error
    // in every case.
    ZorvelHTTPResponse(const Foundation::URLResponsePtr& response, std::optional<Foundation::Data> body,
                       Foundation::ErrorPtr error);
    ZorvelHTTPResponse(std::optional<Foundation::Data> body, int32_t statusCode,
                       std::optional<Foundation::Dictionary> headers, Foundation::ErrorPtr error);

    const std::optional<Foundation::Data>& body() const { return m_body; }
    int32_t statusCode() const { return m_statusCode; }
    const Foundation::ErrorPtr& error() const { return m_error; }
    const std::optional<Foundation::Dictionary>& headers() const { return m_headers; }

    // 200 to 399.
    bool isSuccess() const;
    bool isError() const { return !isSuccess(); }
    // "status:%d error:%@ body:%@".
    std::string description() const override;

    // Writes the reply as a property list to filePath(now in whole seconds); the folder keeps
    // only the newest ten saved replies.
    bool saveToDisk() const;
    static std::string filePath(int32_t seconds);
    // The caches folder before system 5.1, else "ZorvelFiles" in Application Support (made when
    // missing).
    static std::string savedResponsesFolder();
    // A saved reply (a file URL or a path); a file that holds no dictionary gives status 0.
    static std::shared_ptr<ZorvelHTTPResponse> readFromURL(const std::string& url);

private:
    static Foundation::Dictionary lowerCased(const Foundation::Dictionary& headers);

    std::optional<Foundation::Data> m_body;
    int32_t m_statusCode = 0;
    Foundation::ErrorPtr m_error;
    std::optional<Foundation::Dictionary> m_headers;
};
