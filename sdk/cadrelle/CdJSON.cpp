#include "sdk/cadrelle/CdJSON.h"

using Foundation::Value;

CdJSON::CdJSON()
    : m_jsonParser(std::make_shared<CdJsonParser>()), m_jsonWriter(std::make_shared<CdJsonWriter>())
{
    setMaxDepth(DefaultMaxDepth);
}

void CdJSON::setMaxDepth(uint32_t maxDepth)
{
    CdJsonBase::setMaxDepth(maxDepth);
    m_jsonParser->setMaxDepth(maxDepth);
    m_jsonWriter->setMaxDepth(maxDepth);
}

void CdJSON::takeTrace(const CdJsonBase& worker, Foundation::ErrorPtr* error)
{
    replaceErrorTrace(worker.errorTrace());
    if (error)
        *error = errorTrace().empty() ? nullptr : errorTrace().back();
}

Value CdJSON::objectWithString(std::optional<std::string_view> text)
{
    return objectWithString(text, nullptr).value_or(Value());
}

std::optional<Value> CdJSON::objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                              Foundation::ErrorPtr* error)
{
    std::optional<Value> value;
    if (allowScalar) {
        value = m_jsonParser->fragmentWithString(text);
    } else if (Value object = m_jsonParser->objectWithString(text); !object.isNull()) {
        value = std::move(object);
    }
    if (!value)
        takeTrace(*m_jsonParser, error);
    return value;
}

std::optional<Value> CdJSON::fragmentWithString(std::optional<std::string_view> text,
                                                Foundation::ErrorPtr* error)
{
    return objectWithString(text, true, error);
}

std::optional<Value> CdJSON::objectWithString(std::optional<std::string_view> text,
                                              Foundation::ErrorPtr* error)
{
    return objectWithString(text, false, error);
}

std::optional<std::string> CdJSON::stringWithObject(const Value& value)
{
    return stringWithObject(value, false, nullptr);
}

std::optional<std::string> CdJSON::stringWithObject(const Value& value, bool allowScalar,
                                                    Foundation::ErrorPtr* error)
{
    std::optional<std::string> json =
        allowScalar ? m_jsonWriter->stringWithFragment(value) : m_jsonWriter->stringWithObject(value);
    if (!json)
        takeTrace(*m_jsonWriter, error);
    return json;
}

std::optional<std::string> CdJSON::stringWithFragment(const Value& value, Foundation::ErrorPtr* error)
{
    return stringWithObject(value, true, error);
}

std::optional<std::string> CdJSON::stringWithObject(const Value& value, Foundation::ErrorPtr* error)
{
    return stringWithObject(value, false, error);
}
