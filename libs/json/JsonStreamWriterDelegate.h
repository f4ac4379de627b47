// Where a JSON stream writer's bytes go, in order, as it produces them.
#pragma once

#include <cstddef>

class JsonStreamWriter;

class JsonStreamWriterDelegate {
public:
    virtual ~JsonStreamWriterDelegate() = default;
    virtual void writerAppendBytes(JsonStreamWriter& writer, const void* bytes, size_t length) = 0;
};
