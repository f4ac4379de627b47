// What a JSON stream parser reports while it reads a document: the opening and closing of
// arrays and objects, object keys and every scalar value, in document order. The adapter
// builds value trees from these events; other delegates could act on them as they come.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

class JsonStreamParser;

class JsonStreamParserDelegate {
public:
    virtual ~JsonStreamParserDelegate() = default;

    virtual void parserFoundObjectStart(JsonStreamParser& parser) = 0;
    virtual void parserFoundObjectKey(JsonStreamParser& parser, std::string&& key) = 0;
    virtual void parserFoundObjectEnd(JsonStreamParser& parser) = 0;
    virtual void parserFoundArrayStart(JsonStreamParser& parser) = 0;
    virtual void parserFoundArrayEnd(JsonStreamParser& parser) = 0;
    virtual void parserFoundBoolean(JsonStreamParser& parser, bool value) = 0;
    virtual void parserFoundNull(JsonStreamParser& parser) = 0;
    virtual void parserFoundNumber(JsonStreamParser& parser, Foundation::Value&& number) = 0;
    virtual void parserFoundString(JsonStreamParser& parser, std::string&& string) = 0;
};
