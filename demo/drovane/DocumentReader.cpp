#include "demo/drovane/DocumentReader.h"

#include "libs/json/JsonParser.h"

#include <zlib.h>

namespace Demo::Performance {

std::optional<std::string> decodeBody(std::string_view body, std::string_view contentEncoding,
                                      std::string* error)
{
    if (contentEncoding.empty() || contentEncoding == "identity")
        return std::string(body);
    if (contentEncoding != "deflate") {
        *error = "unknown content encoding " + std::string(contentEncoding);
        return std::nullopt;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        *error = "inflate did not start";
        return std::nullopt;
    }
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = uInt(body.size());
    int status = Z_OK;
    char buffer[16384];
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
        if (out.size() > MaximumInflatedSize) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        *error = out.size() > MaximumInflatedSize ? "inflated body too large" : "broken deflate stream";
        return std::nullopt;
    }
    if (stream.avail_in != 0) {
        *error = "bytes after the deflate stream";
        return std::nullopt;
    }
    return out;
}

ReadResult readDocument(std::string_view body, std::string_view contentEncoding)
{
    ReadResult result;
    auto text = decodeBody(body, contentEncoding, &result.error);
    if (!text)
        return result;
    JsonParser parser;
    Foundation::Value json = parser.objectWithString(*text);
    if (json.isNull()) {
        result.error = "not JSON: " + parser.error();
        return result;
    }
    result.json = std::move(json);
    return result;
}

std::optional<ConnectDocument> connectDocument(const Foundation::Value& json, std::string* error)
{
    if (!json.isArray() || json.count() != 2 || !json.at(0).isArray() || !json.at(1).isArray()) {
        *error = "a connect document is two arrays";
        return std::nullopt;
    }
    const Foundation::Array& application = json.at(0).array();
    const Foundation::Array& device = json.at(1).array();
    if (application.size() != 3 || device.size() != 10) {
        *error = "a connect document has three application texts and ten device facts";
        return std::nullopt;
    }
    for (const Foundation::Value& text : application)
        if (!text.isString()) {
            *error = "application information holds texts";
            return std::nullopt;
        }
    for (size_t i = 0; i < 9; ++i)
        if (!device[i].isString()) {
            *error = "device facts 1 to 9 are texts";
            return std::nullopt;
        }
    if (!device[9].isDictionary()) {
        *error = "the tenth device fact is an object";
        return std::nullopt;
    }
    return ConnectDocument{application, device};
}

std::optional<DataDocument> dataDocument(const Foundation::Value& json, std::string* error)
{
    if (!json.isArray() || json.count() != 6) {
        *error = "a data document has six elements";
        return std::nullopt;
    }
    const Foundation::Array& elements = json.array();
    if (elements[0].isNull() || !elements[1].isArray() || elements[1].count() != 10 ||
        !elements[2].isNumber() || !elements[3].isArray() || !elements[4].isDictionary() ||
        !elements[5].isArray()) {
        *error = "a data document is token, device facts, duration, transactions, measurements, errors";
        return std::nullopt;
    }
    for (const Foundation::Value& transaction : elements[3].array())
        if (!transaction.isArray() || transaction.count() != 8) {
            *error = "a transaction has eight elements";
            return std::nullopt;
        }
    for (const Foundation::Value& record : elements[5].array())
        if (!record.isArray() || record.count() != 7) {
            *error = "an error has seven elements";
            return std::nullopt;
        }
    return DataDocument{elements[0],         elements[1].array(),      elements[2].doubleValue(),
                        elements[3].array(), elements[4].dictionary(), elements[5].array()};
}

} // namespace Demo::Performance
