// Gzip compression (zlib) for bodies a loopback test server sends with
// "Content-Encoding: gzip": all at once, or piece by piece for a body produced on the fly.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Testing {

class GzipEncoder {
public:
    GzipEncoder();
    ~GzipEncoder();
    GzipEncoder(const GzipEncoder&) = delete;
    GzipEncoder& operator=(const GzipEncoder&) = delete;

    static std::string compress(std::string_view data);

    // Compressed bytes for the next piece of input (may be empty while zlib buffers).
    std::string update(std::string_view data);
    // The rest of the stream and the gzip trailer.
    std::string finish();

private:
    std::string run(std::string_view data, int flush);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
};

} // namespace Testing
