// What the compressor and the decompressor share: their code 11 errors and the file-to-file
// loop that feeds a coder one 262,144-byte read at a time, so neither file is ever held in
// memory whole. Internal to the two coders.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace HttpDataCoding {

inline constexpr size_t FileChunkLength = 262144;

// An error of HttpRequestErrorDomain with code 11, the message as its description and, when
// given, the underlying error.
Foundation::ErrorPtr compressionError(std::string message, Foundation::ErrorPtr underlying = nullptr);

struct FileCoder {
    // "Compression" or "Decompression": the first word of every message.
    std::string_view operation;
    std::function<bool()> ready;
    // Codes one chunk; `last` says the chunk ends the source. Nothing with the error on failure.
    std::function<std::optional<Foundation::Data>(const uint8_t*, size_t, bool last, Foundation::ErrorPtr*)>
        code;
    // Ends the coder's stream: nothing, or the error of a stream that did not end cleanly.
    std::function<Foundation::ErrorPtr()> close;
};

// Codes the source file into the destination, which is created empty first (replacing what
// is there). On a failure the destination keeps what was written so far.
bool codeFile(const FileCoder& coder, const std::string& sourcePath, const std::string& destinationPath,
              Foundation::ErrorPtr* error);

} // namespace HttpDataCoding
