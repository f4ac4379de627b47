// The ad-log server's answer to one upload, decoded: its result text ("success", in any letter
// case, confirms the transfer) and its error texts, which only go to the debug log.
//
//     auto response = std::make_shared<AdLogResponse>();
//     bool confirmed = response->parseAdLogResponse(body.bytes(), body.length()) &&
//     response->isResultSuccess();
#pragma once

#include "platform/foundation/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class AdLogResponse : public Foundation::Named<AdLogResponse, "AdLogResponse"> {
public:
    bool initSchema();
    // Reads the answer; false when the bytes are no SdkLogResponse or lack the result.
    bool parseAdLogResponse(const uint8_t* bytes, size_t size);
    // The result is "success" in any letter case.
    bool isResultSuccess() const;

    const std::string& result() const { return m_result; }
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    bool m_schemaReady = false;
    std::string m_result;
    std::vector<std::string> m_errors;
};
