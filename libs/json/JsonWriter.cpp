#include "libs/json/JsonWriter.h"

#include "libs/json/JsonProxy.h"
#include "libs/json/JsonStreamWriterAccumulator.h"

using Foundation::Value;

std::optional<Foundation::Data> JsonWriter::dataWithObject(const Value& value)
{
    m_error.clear();
    auto accumulator = std::make_shared<JsonStreamWriterAccumulator>();
    JsonStreamWriter writer;
    writer.setSortKeys(m_sortKeys);
    writer.setMaxDepth(m_maxDepth);
    writer.setSortKeysComparator(m_sortKeysComparator);
    writer.setHumanReadable(m_humanReadable);
    writer.setDelegate(accumulator);

    bool written;
    if (value.isDictionary()) {
        written = writer.writeObject(value.dictionary());
    } else if (value.isArray()) {
        written = writer.writeArray(value.array());
    } else if (auto proxy = std::dynamic_pointer_cast<JsonProxy>(value.object())) {
        return dataWithObject(proxy->proxyForJson());
    } else {
        m_error = "Not valid type for JSON";
        return std::nullopt;
    }
    if (!written) {
        m_error = writer.error();
        return std::nullopt;
    }
    return accumulator->data();
}

std::optional<std::string> JsonWriter::stringWithObject(const Value& value)
{
    std::optional<Foundation::Data> data = dataWithObject(value);
    if (!data)
        return std::nullopt;
    return data->toString();
}

std::optional<std::string> JsonWriter::stringWithObject(const Value& value, Foundation::ErrorPtr* error)
{
    std::optional<std::string> text = stringWithObject(value);
    if (!text && error)
        *error = Foundation::Error::withDescription(JsonWriterErrorDomain, 0, m_error);
    return text;
}
