// A stream to read bytes from: a file, data in memory, or (in subclasses) the network or
// another stream it wraps. See Stream for the status and event model; a reader takes bytes
// with read() until it answers 0 (the end, status AtEnd) or -1 (an error, status Error).
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Foundation {

class InputStream : public Named<InputStream, "NSInputStream", Stream> {
public:
    // A stream on the file; a file that cannot be opened shows when the stream is opened
    // (status Error with the POSIX error).
    static std::shared_ptr<InputStream> withFileAtPath(const std::string& path);
    static std::shared_ptr<InputStream> withData(Data data);

    // Copies up to maxLength bytes into buffer: the count, 0 at the end (and for an empty
    // buffer), -1 on an error or when the stream is not open. The read that takes the last
    // byte moves the stream to AtEnd.
    virtual int64_t read(uint8_t* buffer, size_t maxLength);
    // Whether the stream is open with bytes still to read.
    virtual bool hasBytesAvailable() const;

protected:
    InputStream() = default;

    // What the default read and hasBytesAvailable stand on: copy up to maxLength bytes
    // (the count, or -1 with the error), and whether bytes remain.
    virtual int64_t readBytes(uint8_t* buffer, size_t maxLength, ErrorPtr& error);
    virtual bool bytesRemain() const { return false; }

    void didOpen() override;
    bool eventStillApplies(StreamEvent event) const override;
    // After bytes were taken: HasBytesAvailable while some remain, else AtEnd and EndEncountered.
    void didTakeBytes();
};

} // namespace Foundation
