// The promotion server's reader of what the store-promotion SDK posts. Every request of the SDK
// carries one JSON device document ("sdk", "app", "device" and, when there are any, "social"
// and "testing"); the analytics post wraps one as "device" beside its "events". The reader
// reads the body with the application's JSON library (never the SDK's facility) and sums a
// document up for the peer's log line:
//
//     std::string error;
//     auto document = Demo::Promotion::readDocument(request.body, &error);
//     std::string line = document ? Demo::Promotion::deviceSummary(*document) : error;
#pragma once

#include "platform/foundation/Dictionary.h"

#include <optional>
#include <string>
#include <string_view>

namespace Demo::Promotion {

// The body as a JSON object; nothing, with the reason, for an empty body, text that is no
// JSON, or JSON whose top level is no object.
std::optional<Foundation::Dictionary> readDocument(std::string_view body, std::string* error);

// Outside text as it may stand in a log line: at most 64 bytes (cut at a character's start,
// then "…"), each control character a "?", so one exchange stays one line.
std::string logText(std::string_view text);

// "sdk ios 7.4.0, screen 768x1024@1.0, identities identifier_for_advertising+ma_base64, install
// not registered": the SDK's name and version (and testing word), the screen, the identity keys
// and the install flag and user facts when present; "?" for what is missing or not a text.
std::string deviceSummary(const Foundation::Dictionary& device);

// "events session(init, 1 fetch), fullscreens 2; " followed by the summary of its "device": the
// groups of an analytics post, a list group by its length, the session group by its events.
std::string analyticsSummary(const Foundation::Dictionary& post);

} // namespace Demo::Promotion
