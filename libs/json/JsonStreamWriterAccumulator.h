// The stream-writer delegate that collects every byte written into one buffer: what the
// one-call writer answers once the whole value has been written.
#pragma once

#include "libs/json/JsonStreamWriterDelegate.h"

#include "platform/foundation/Data.h"

class JsonStreamWriterAccumulator : public JsonStreamWriterDelegate {
public:
    JsonStreamWriterAccumulator() { m_data.reserve(8096); }

    void writerAppendBytes(JsonStreamWriter& writer, const void* bytes, size_t length) override
    {
        m_data.append(bytes, length);
    }
    const Foundation::Data& data() const { return m_data; }

private:
    Foundation::Data m_data;
};
