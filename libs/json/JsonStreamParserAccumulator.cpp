#include "libs/json/JsonStreamParserAccumulator.h"

void JsonStreamParserAccumulator::parserFoundArray(JsonStreamParser&, Foundation::Value array)
{
    m_value = std::move(array);
}

void JsonStreamParserAccumulator::parserFoundObject(JsonStreamParser&, Foundation::Value object)
{
    m_value = std::move(object);
}
