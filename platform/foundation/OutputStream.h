// A stream to write bytes to: a file (from the start or appended to) or memory, whose bytes
// are read back through the StreamDataWrittenToMemoryStreamKey property. See Stream for the
// status and event model.
#pragma once

#include "platform/foundation/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Foundation {

class OutputStream : public Named<OutputStream, "NSOutputStream", Stream> {
public:
    // A file that cannot be opened or created shows when the stream is opened (status Error
    // with the POSIX error). Without append an existing file is emptied at open.
    static std::shared_ptr<OutputStream> toFileAtPath(const std::string& path, bool append);
    static std::shared_ptr<OutputStream> toMemory();

    // Writes up to length bytes: the count taken, -1 on an error or when the stream is not open.
    virtual int64_t write(const uint8_t* buffer, size_t length);
    virtual bool hasSpaceAvailable() const;

protected:
    OutputStream() = default;

    // What the default write stands on: the count taken, or -1 with the error.
    virtual int64_t writeBytes(const uint8_t* buffer, size_t length, ErrorPtr& error);

    void didOpen() override;
    bool eventStillApplies(StreamEvent event) const override;
};

} // namespace Foundation
