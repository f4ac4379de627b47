// Reads the duration of a movie served over http(s) from its MP4 header, the way the player
// does before a stream plays: ranged GET requests through the URL-loading stand-in, each for
// the piece of the file the header scanner (Mp4Header) asks for, on the calling thread's run
// loop. The outcome comes once, on that run loop: the duration (nothing when the file is not
// an MP4 file, its header is out of reach, or the server ignores ranges where a jump is
// needed: the stream then plays with its duration unknown), or an error when the server
// cannot be reached or refuses the file (a status of 400 or more).
//
//     auto reader = StreamHeaderReader::start(url, [](auto duration, auto error) { ... });
//     reader->cancel(); // the outcome never comes
#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/media/Mp4Header.h"
#include "platform/network/URLConnection.h"
#include "platform/network/URLConnectionDelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MediaPlayer {

class StreamHeaderReader : public Foundation::Named<StreamHeaderReader, "StreamHeaderReader">,
                           public Foundation::URLConnectionDelegate {
public:
    using Completion = std::function<void(std::optional<double> duration, const Foundation::ErrorPtr& error)>;

    // At most this many requests for one header.
    static constexpr int MaximumRequests = 8;
    // A server that ignores ranges sends the whole file: read at most this much of it.
    static constexpr size_t MaximumUnrangedLength = 1024 * 1024;
    static constexpr double TimeoutInterval = 30;

    static std::shared_ptr<StreamHeaderReader> start(const Foundation::URL& url, Completion completion);
    void cancel();

    // The connection's delegate calls.
    void didReceiveResponse(const Foundation::URLConnectionPtr& connection,
                            const Foundation::URLResponsePtr& response) override;
    void didReceiveData(const Foundation::URLConnectionPtr& connection,
                        const Foundation::Data& data) override;
    void didFinishLoading(const Foundation::URLConnectionPtr& connection) override;
    void didFailWithError(const Foundation::URLConnectionPtr& connection,
                          const Foundation::ErrorPtr& error) override;

    explicit StreamHeaderReader(Foundation::URL url, Completion completion);

private:
    void request(uint64_t offset, size_t length);
    // The piece asked for is in (or the response ended): scan it and go on or finish.
    void pieceComplete();
    void finish(std::optional<double> duration, const Foundation::ErrorPtr& error);

    Foundation::URL m_url;
    Completion m_completion;
    Foundation::URLConnectionPtr m_connection;
    Mp4Header m_scanner;
    int m_requests = 0;
    // The piece asked for, and what has come of it so far.
    uint64_t m_wantedEnd = 0;
    uint64_t m_bufferOffset = 0;
    std::string m_buffer;
    bool m_refused = false;
    bool m_done = false;
};

} // namespace MediaPlayer
