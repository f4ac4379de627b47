// Receives the finished values a JsonStreamParserAdapter builds: each outer-most value of a
// document (or, with skipped levels, each value just below them) as it completes.
#pragma once

#include "platform/foundation/Value.h"

class JsonStreamParser;

class JsonStreamParserAdapterDelegate {
public:
    virtual ~JsonStreamParserAdapterDelegate() = default;

    virtual void parserFoundArray(JsonStreamParser& parser, Foundation::Value array) = 0;
    // Any finished value other than an array.
    virtual void parserFoundObject(JsonStreamParser& parser, Foundation::Value object) = 0;
};
