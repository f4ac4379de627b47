// Compressed bodies from any bytes, as the URL loader (gzip, deflate with or without its zlib
// wrapper) and the request library (gzip or zlib) undo them: a body decoded in pieces (the
// first byte sets their length) must decode as the body decoded whole, with the same end and
// the same failure. And any bytes compressed by the request library, whole or in pieces, must
// decode back to themselves both ways.
#include "fuzz/FuzzSupport.h"

#include "libs/http/HttpDataCompressor.h"
#include "libs/http/HttpDataDecompressor.h"
#include "platform/network/HTTPContentDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using CFNetwork::HTTPContentDecoder;
using Foundation::Data;

namespace {

struct Decoded {
    bool failed = false;
    bool finished = false;
    std::string bytes;

    bool operator==(const Decoded&) const = default;
    std::string describe() const
    {
        return std::string(failed ? "failed" : "ok") + (finished ? " finished " : " unfinished ") +
               std::to_string(bytes.size()) + " bytes";
    }
};

Decoded decodeForLoader(HTTPContentDecoder::Kind kind, std::string_view body, size_t pieceLength)
{
    HTTPContentDecoder decoder(kind);
    Decoded decoded;
    for (size_t at = 0; at < body.size(); at += pieceLength) {
        std::optional<Data> piece = decoder.decode(body.data() + at, std::min(pieceLength, body.size() - at));
        if (!piece) {
            decoded.failed = true;
            break;
        }
        decoded.bytes += piece->toString();
    }
    decoded.finished = decoder.isFinished();
    return decoded;
}

Decoded decodeForRequests(std::string_view body, size_t pieceLength)
{
    auto decompressor = HttpDataDecompressor::decompressor();
    Decoded decoded;
    for (size_t at = 0; at < body.size() && !decoded.failed; at += pieceLength) {
        Foundation::ErrorPtr error;
        std::optional<Data> piece =
            decompressor->uncompressBytes(reinterpret_cast<const uint8_t*>(body.data() + at),
                                          std::min(pieceLength, body.size() - at), &error);
        decoded.failed = !piece;
        if (piece)
            decoded.bytes += piece->toString();
    }
    decoded.finished = !decompressor->closeStream() && !body.empty();
    return decoded;
}

void expectSame(const Decoded& whole, const Decoded& pieces, std::string_view what)
{
    // A failure cuts a whole body's output short, while pieces before it were already handed on.
    if (whole.failed != pieces.failed || (!whole.failed && whole != pieces))
        Fuzz::fail(what, "whole: " + whole.describe() + "\npieces: " + pieces.describe());
}

void expectOriginal(std::string_view original, const Decoded& decoded, std::string_view what)
{
    if (decoded.failed || !decoded.finished || decoded.bytes != original)
        Fuzz::fail(what, decoded.describe() + " for " + std::to_string(original.size()) + " bytes");
}

std::string compressInPieces(std::string_view bytes, size_t pieceLength)
{
    auto compressor = HttpDataCompressor::compressor();
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += pieceLength) {
        size_t length = std::min(pieceLength, bytes.size() - at);
        Foundation::ErrorPtr error;
        std::optional<Data> piece = compressor->compressBytes(
            reinterpret_cast<const uint8_t*>(bytes.data() + at), length, &error, at + length == bytes.size());
        if (!piece)
            Fuzz::fail("compressing failed", error ? error->localizedDescription() : "without an error");
        out += piece->toString();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pieceLength = 1 + data[0] % 32;
    std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    for (auto kind : {HTTPContentDecoder::Kind::Gzip, HTTPContentDecoder::Kind::Deflate})
        expectSame(decodeForLoader(kind, body, body.size() + 1), decodeForLoader(kind, body, pieceLength),
                   kind == HTTPContentDecoder::Kind::Gzip ? "gzip decodes otherwise in pieces"
                                                          : "deflate decodes otherwise in pieces");
    expectSame(decodeForRequests(body, body.size() + 1), decodeForRequests(body, pieceLength),
               "the request library decodes otherwise in pieces");

    if (body.empty())
        return 0;
    std::optional<Data> compressed = HttpDataCompressor::compressData(Data(body.data(), body.size()));
    if (!compressed)
        Fuzz::fail("compressing failed");
    std::string whole = compressed->toString();
    expectOriginal(body, decodeForRequests(whole, whole.size()), "compressed bytes decode otherwise");
    expectOriginal(body, decodeForLoader(HTTPContentDecoder::Kind::Gzip, whole, pieceLength),
                   "compressed bytes decode otherwise for the loader");
    std::string inPieces = compressInPieces(body, pieceLength);
    expectOriginal(body, decodeForRequests(inPieces, pieceLength),
                   "bytes compressed in pieces decode otherwise");
    return 0;
}
