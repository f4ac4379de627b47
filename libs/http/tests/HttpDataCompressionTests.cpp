#include "libs/http/HttpDataCompressor.h"
#include "libs/http/HttpDataDecompressor.h"
#include "libs/http/HttpRequestError.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/POSIXError.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Foundation;

namespace {

std::string randomBytes(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(length, '\0');
    for (auto& c : out)
        c = char(random() & 0xff);
    return out;
}

std::string textBytes(size_t length)
{
    static const std::string words = "Серия первая: the pilot, season 1, episode 12. ";
    std::string out;
    while (out.size() < length)
        out += words;
    out.resize(length);
    return out;
}

// zlib in one call with the coders' parameters (gzip, default level, 32 KB window).
std::string oneShotGzip(const std::string& input)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, uLong(input.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

struct OneShotInflate {
    std::string output;
    int status = Z_OK;
    size_t inputLeft = 0;
};

// Everything zlib can produce from the input in one call with room to spare; the status
// says whether the end marker was reached, and inputLeft what followed it.
OneShotInflate oneShotInflate(const std::string& input)
{
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, 47), Z_OK);
    OneShotInflate result;
    std::string buffer(1 << 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = uInt(input.size());
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        result.status = inflate(&stream, Z_NO_FLUSH);
        result.output.append(buffer.data(), buffer.size() - stream.avail_out);
    } while (result.status == Z_OK && stream.avail_out == 0);
    result.inputLeft = stream.avail_in;
    inflateEnd(&stream);
    return result;
}

std::string zlibCompress(const std::string& input)
{
    uLongf length = compressBound(uLong(input.size()));
    std::string out(length, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &length,
                       reinterpret_cast<const Bytef*>(input.data()), uLong(input.size())),
              Z_OK);
    out.resize(length);
    return out;
}

bool gzipToolAccepts(const std::string& path)
{
    return std::system(("gzip -t '" + path + "' 2>/dev/null").c_str()) == 0;
}

std::string writeTempFile(const std::string& name, const std::string& contents)
{
    std::string path = Testing::TestEnvironment::makeTempDir("coding") + "/" + name;
    EXPECT_TRUE(Data::fromString(contents).writeToFile(path, false));
    return path;
}

std::string readFile(const std::string& path)
{
    auto data = Data::contentsOfFile(path);
    EXPECT_TRUE(data.has_value()) << path;
    return data ? data->toString() : std::string();
}

const uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

void expectCompressionError(const ErrorPtr& error, const std::string& description)
{
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "HttpRequestErrorDomain");
    EXPECT_EQ(error->code(), 11);
    EXPECT_EQ(error->localizedDescription(), description);
}

struct Payload {
    const char* label;
    std::string bytes;
};

std::vector<Payload> payloads()
{
    return {
        {"one byte", "x"},
        {"text", textBytes(5000)},
        {"zeros", std::string(200000, '\0')},
        {"random", randomBytes(70000, 7)},
    };
}

} // namespace

TEST(HttpDataCompressorTest, CompressDataMatchesZlibInOneCallAndRoundTrips)
{
    for (const auto& payload : payloads()) {
        SCOPED_TRACE(payload.label);
        ErrorPtr error;
        auto compressed = HttpDataCompressor::compressData(Data::fromString(payload.bytes), &error);
        ASSERT_TRUE(compressed);
        EXPECT_FALSE(error);
        EXPECT_EQ(compressed->toString(), oneShotGzip(payload.bytes));
        EXPECT_TRUE(gzipToolAccepts(writeTempFile("body.gz", compressed->toString())));

        auto inflated = HttpDataDecompressor::uncompressData(*compressed, &error);
        ASSERT_TRUE(inflated) << (error ? error->description() : "");
        EXPECT_EQ(inflated->toString(), payload.bytes);
    }
}

TEST(HttpDataCompressorTest, EmptyInputGivesNothingWithoutAnError)
{
    ErrorPtr error;
    EXPECT_FALSE(HttpDataCompressor::compressData(Data(), &error));
    EXPECT_FALSE(HttpDataDecompressor::uncompressData(Data(), &error));
    EXPECT_FALSE(HttpDataDecompressor::decompressor()->uncompressBytes(nullptr, 0, &error));
    EXPECT_FALSE(error);
}

TEST(HttpDataDecompressorTest, AnyChunkingGivesZlibsOneShotResult)
{
    struct Chunking {
        const char* label;
        std::vector<size_t> sizes; // repeated until the input is used up
    };
    const std::vector<Chunking> chunkings = {
        {"whole", {SIZE_MAX}},          {"one byte", {1}},         {"two bytes", {2}},
        {"odd pieces", {7, 1, 13}},     {"network reads", {1460}}, {"header then rest", {10, SIZE_MAX}},
        {"large then tiny", {4096, 1}},
    };
    std::vector<Payload> inputs = payloads();
    inputs.push_back({"zlib format", textBytes(3000)});
    for (const auto& payload : inputs) {
        std::string encoded = std::string(payload.label) == "zlib format" ? zlibCompress(payload.bytes)
                                                                          : oneShotGzip(payload.bytes);
        OneShotInflate reference = oneShotInflate(encoded);
        ASSERT_EQ(reference.status, Z_STREAM_END);
        ASSERT_EQ(reference.output, payload.bytes);
        for (const auto& chunking : chunkings) {
            SCOPED_TRACE(std::string(payload.label) + ", " + chunking.label);
            auto decompressor = HttpDataDecompressor::decompressor();
            std::string output;
            size_t offset = 0;
            for (size_t i = 0; offset < encoded.size(); ++i) {
                size_t length = std::min(chunking.sizes[i % chunking.sizes.size()], encoded.size() - offset);
                ErrorPtr error;
                auto piece = decompressor->uncompressBytes(bytesOf(encoded) + offset, length, &error);
                ASSERT_TRUE(piece) << (error ? error->description() : "");
                output += piece->toString();
                offset += length;
            }
            EXPECT_EQ(output, reference.output);
            EXPECT_FALSE(decompressor->closeStream());
        }
    }
}

// After every chunk the caller holds everything zlib can produce from the input so far,
// also when a chunk's last bits fill the output buffer exactly while zlib still holds more.
TEST(HttpDataDecompressorTest, EachChunkGivesAllTheOutputItsInputAllows)
{
    for (const std::string& body : {std::string(100000, 'z'), textBytes(40000)}) {
        std::string encoded = oneShotGzip(body);
        for (size_t split = 1; split < encoded.size(); ++split) {
            SCOPED_TRACE(split);
            std::string prefix = encoded.substr(0, split);
            auto decompressor = HttpDataDecompressor::decompressor();
            auto first = decompressor->uncompressBytes(bytesOf(prefix), prefix.size());
            ASSERT_TRUE(first);
            ASSERT_EQ(first->toString(), oneShotInflate(prefix).output);
            auto second = decompressor->uncompressBytes(bytesOf(encoded) + split, encoded.size() - split);
            ASSERT_TRUE(second);
            ASSERT_EQ(first->toString() + second->toString(), body);
        }
    }
}

TEST(HttpDataDecompressorTest, StreamCutShortOrCorruptIsACompressionError)
{
    std::string body = textBytes(20000);
    std::string encoded = oneShotGzip(body);
    std::string corrupt = encoded;
    corrupt[12] = char(corrupt[12] ^ 0xff);
    std::string badChecksum = encoded;
    badChecksum[encoded.size() - 6] = char(badChecksum[encoded.size() - 6] ^ 0x01);
    struct Case {
        const char* label;
        std::string input;
        int zlibCode;
    };
    const std::vector<Case> cases = {
        {"header only", encoded.substr(0, 10), Z_BUF_ERROR},
        {"cut in the body", encoded.substr(0, encoded.size() / 2), Z_BUF_ERROR},
        {"trailer missing", encoded.substr(0, encoded.size() - 8), Z_BUF_ERROR},
        {"trailer cut", encoded.substr(0, encoded.size() - 3), Z_BUF_ERROR},
        {"corrupt body", corrupt, Z_DATA_ERROR},
        {"wrong checksum", badChecksum, Z_DATA_ERROR},
        {"not compressed", body, Z_DATA_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string message = "Decompression of data failed with code " + std::to_string(c.zlibCode);

        ErrorPtr error;
        EXPECT_FALSE(HttpDataDecompressor::uncompressData(Data::fromString(c.input), &error));
        expectCompressionError(error, message);

        // Streaming: the failure shows at the chunk zlib rejects or, for a stream that simply
        // stops, when the finished body's decompressor is closed.
        auto decompressor = HttpDataDecompressor::decompressor();
        ErrorPtr streamError;
        for (size_t offset = 0; offset < c.input.size() && !streamError; offset += 1000)
            decompressor->uncompressBytes(bytesOf(c.input) + offset,
                                          std::min<size_t>(1000, c.input.size() - offset), &streamError);
        if (!streamError)
            streamError = decompressor->closeStream();
        expectCompressionError(streamError, message);

        std::string destination = Testing::TestEnvironment::makeTempDir("out") + "/body";
        ErrorPtr fileError;
        EXPECT_FALSE(HttpDataDecompressor::uncompressDataFromFile(writeTempFile("cut.gz", c.input),
                                                                  destination, &fileError));
        expectCompressionError(fileError, message);
    }
}

TEST(HttpDataDecompressorTest, ClosingAStreamThatWasNeverFedIsClean)
{
    auto decompressor = HttpDataDecompressor::decompressor();
    EXPECT_TRUE(decompressor->streamReady());
    EXPECT_FALSE(decompressor->closeStream());
    EXPECT_FALSE(decompressor->streamReady());
    EXPECT_FALSE(decompressor->closeStream());

    ErrorPtr error;
    EXPECT_FALSE(decompressor->uncompressBytes(bytesOf("abc"), 3, &error));
    expectCompressionError(error, "Decompression of data failed with code -2");
    EXPECT_FALSE(decompressor->setupStream());
    EXPECT_TRUE(decompressor->streamReady());
}

TEST(HttpDataCoderFileTest, FilesRoundTripAsOneGzipMemberInChunksOf256K)
{
    const size_t chunk = 262144;
    for (size_t length : {size_t(1000), chunk, 2 * chunk, 2 * chunk + 5}) {
        SCOPED_TRACE(length);
        std::string original = textBytes(length / 2) + randomBytes(length - length / 2, unsigned(length));
        std::string source = writeTempFile("source.bin", original);
        std::string folder = Testing::TestEnvironment::makeTempDir("files");
        std::string compressed = folder + "/body.gz";
        std::string restored = folder + "/body";
        ASSERT_TRUE(Data::fromString("old contents").writeToFile(compressed, false));

        ErrorPtr error;
        ASSERT_TRUE(HttpDataCompressor::compressDataFromFile(source, compressed, &error))
            << (error ? error->description() : "");
        EXPECT_TRUE(gzipToolAccepts(compressed));
        OneShotInflate member = oneShotInflate(readFile(compressed));
        EXPECT_EQ(member.status, Z_STREAM_END);
        EXPECT_EQ(member.inputLeft, 0u);
        EXPECT_EQ(member.output, original);

        ASSERT_TRUE(HttpDataDecompressor::uncompressDataFromFile(compressed, restored, &error))
            << (error ? error->description() : "");
        EXPECT_EQ(readFile(restored), original);
    }
}

TEST(HttpDataCoderFileTest, FileFailuresCarryTheirMessages)
{
    std::string folder = Testing::TestEnvironment::makeTempDir("failures");
    std::string missing = folder + "/missing";
    std::string destination = folder + "/out";
    std::string unwritable = folder + "/no/such/folder/out";
    std::string source = writeTempFile("source", "some bytes");

    for (bool compressing : {true, false}) {
        SCOPED_TRACE(compressing ? "compression" : "decompression");
        std::string word = compressing ? "Compression" : "Decompression";
        auto run = [&](const std::string& from, const std::string& to, ErrorPtr* error) {
            return compressing ? HttpDataCompressor::compressDataFromFile(from, to, error)
                               : HttpDataDecompressor::uncompressDataFromFile(from, to, error);
        };

        ErrorPtr error;
        EXPECT_FALSE(run(missing, destination, &error));
        expectCompressionError(error, word + " of " + missing + " failed the file does not exist");
        EXPECT_TRUE(Data::contentsOfFile(destination).has_value());

        EXPECT_FALSE(run(source, unwritable, &error));
        expectCompressionError(error, word + " of " + source +
                                          " failed because we were to create a file at " + unwritable);

        // A folder exists but cannot be read as a file.
        EXPECT_FALSE(run(folder, destination, &error));
        expectCompressionError(error, word + " of " + folder +
                                          " failed because we were unable to read from the source data file");
        ASSERT_TRUE(error->underlyingError());
        EXPECT_EQ(error->underlyingError()->domain(), POSIXErrorDomain);
        EXPECT_EQ(error->underlyingError()->code(), EISDIR);
    }
}
