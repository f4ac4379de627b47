// The adapter delegate that keeps the finished top-level value: what the one-call parser
// answers once a whole document has been read.
#pragma once

#include "libs/json/JsonStreamParserAdapterDelegate.h"

class JsonStreamParserAccumulator : public JsonStreamParserAdapterDelegate {
public:
    void parserFoundArray(JsonStreamParser& parser, Foundation::Value array) override;
    void parserFoundObject(JsonStreamParser& parser, Foundation::Value object) override;

    const Foundation::Value& value() const { return m_value; }

private:
    Foundation::Value m_value;
};
