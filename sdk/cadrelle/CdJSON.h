// The codec's facade: one parser and one writer behind one object, for a caller that keeps
// the codec (the ad page's bridge keeps one for the documents ads send). The nesting limit
// (512 from the start) is the parser's, and setting it sets both; humanReadable and sortKeys
// are the writer's. A call that fails answers nothing, takes a copy of the worker's trace as
// the facade's own and, where an error is asked for, hands back the trace's last error (the
// outermost report); a call that succeeds leaves the facade's trace as it was.
//
//     CdJSON json;
//     Foundation::ErrorPtr error;
//     std::optional<Foundation::Value> event = json.objectWithString(text, false, &error);
#pragma once

#include "sdk/cadrelle/CdJsonBase.h"
#include "sdk/cadrelle/CdJsonParser.h"
#include "sdk/cadrelle/CdJsonWriter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CdJSON : public Foundation::Named<CdJSON, "CdJSON", CdJsonBase> {
public:
    CdJSON();

    // A dictionary or an array; the null value on failure.
    Foundation::Value objectWithString(std::optional<std::string_view> text);
    // Any value when allowScalar, else a dictionary or an array.
    std::optional<Foundation::Value> objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                                      Foundation::ErrorPtr* error);
    std::optional<Foundation::Value> fragmentWithString(std::optional<std::string_view> text,
                                                        Foundation::ErrorPtr* error);
    std::optional<Foundation::Value> objectWithString(std::optional<std::string_view> text,
                                                      Foundation::ErrorPtr* error);

    std::optional<std::string> stringWithObject(const Foundation::Value& value);
    std::optional<std::string> stringWithObject(const Foundation::Value& value, bool allowScalar,
                                                Foundation::ErrorPtr* error);
    std::optional<std::string> stringWithFragment(const Foundation::Value& value,
                                                  Foundation::ErrorPtr* error);
    std::optional<std::string> stringWithObject(const Foundation::Value& value, Foundation::ErrorPtr* error);

    uint32_t maxDepth() const { return m_jsonParser->maxDepth(); }
    void setMaxDepth(uint32_t maxDepth);
    bool humanReadable() const { return m_jsonWriter->humanReadable(); }
    void setHumanReadable(bool humanReadable) { m_jsonWriter->setHumanReadable(humanReadable); }
    bool sortKeys() const { return m_jsonWriter->sortKeys(); }
    void setSortKeys(bool sortKeys) { m_jsonWriter->setSortKeys(sortKeys); }

private:
    // Takes the worker's trace after a failure and hands its last error out.
    void takeTrace(const CdJsonBase& worker, Foundation::ErrorPtr* error);

    std::shared_ptr<CdJsonParser> m_jsonParser;
    std::shared_ptr<CdJsonWriter> m_jsonWriter;
};
