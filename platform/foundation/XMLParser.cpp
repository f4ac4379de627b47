#include "platform/foundation/XMLParser.h"

#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace Foundation {

namespace {

struct ExpatParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The platform's code for expat's failure; `sawElement` tells a document that ends inside its
// root element from one that holds none.
int64_t xmlParserCodeFor(XML_Error error, bool sawElement)
{
    switch (error) {
    case XML_ERROR_NO_MEMORY:
        return XMLParserOutOfMemoryError;
    case XML_ERROR_NO_ELEMENTS:
        return sawElement ? XMLParserPrematureDocumentEndError : XMLParserEmptyDocumentError;
    case XML_ERROR_UNCLOSED_TOKEN:
    case XML_ERROR_UNCLOSED_CDATA_SECTION:
        return XMLParserPrematureDocumentEndError;
    case XML_ERROR_INVALID_TOKEN:
    case XML_ERROR_PARTIAL_CHAR:
    case XML_ERROR_BAD_CHAR_REF:
        return XMLParserInvalidCharacterError;
    case XML_ERROR_UNDEFINED_ENTITY:
        return XMLParserUndeclaredEntityError;
    case XML_ERROR_EXTERNAL_ENTITY_HANDLING:
        return XMLParserEntityIsExternalError;
    case XML_ERROR_UNKNOWN_ENCODING:
        return XMLParserUnknownEncodingError;
    case XML_ERROR_INCORRECT_ENCODING:
        return XMLParserInvalidEncodingError;
    case XML_ERROR_DUPLICATE_ATTRIBUTE:
        return XMLParserAttributeRedefinedError;
    case XML_ERROR_TAG_MISMATCH:
        return XMLParserTagNameMismatchError;
    case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
        return XMLParserExtraContentError;
    case XML_ERROR_RECURSIVE_ENTITY_REF:
    case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
        return XMLParserEntityRefLoopError;
    case XML_ERROR_ABORTED:
        return XMLParserDelegateAbortedParseError;
    default:
        return XMLParserInternalError;
    }
}

} // namespace

// One reading in progress: expat's parser, the run of text not yet told, and why the reading
// was stopped from inside, if it was.
struct XMLParser::Reading {
    XMLParser& owner;
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, ExpatParserDeleter> expat{XML_ParserCreate(nullptr)};
    std::string text;
    bool sawElement = false;
    bool stopped = false;
    int64_t stopCode = 0;
    std::string stopMessage;

    explicit Reading(XMLParser& parser) : owner(parser)
    {
        if (!expat)
            return;
        XML_SetUserData(expat.get(), this);
        XML_SetElementHandler(expat.get(), &Reading::onStart, &Reading::onEnd);
        XML_SetCharacterDataHandler(expat.get(), &Reading::onCharacters);
        XML_SetStartDoctypeDeclHandler(expat.get(), &Reading::onDoctype);
    }

    // Stops expat at its next step; the events it still reports are dropped.
    void stop(int64_t code, std::string message)
    {
        if (stopped)
            return;
        stopped = true;
        stopCode = code;
        stopMessage = std::move(message);
        XML_StopParser(expat.get(), XML_FALSE);
    }

    void flushText()
    {
        if (text.empty() || stopped)
            return;
        std::string run = std::exchange(text, {});
        if (auto delegate = owner.delegate())
            delegate->foundCharacters(owner, run);
    }

    static Reading& of(void* userData) { return *static_cast<Reading*>(userData); }

    static void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        Reading& reading = of(userData);
        reading.sawElement = true;
        reading.flushText();
        if (reading.stopped)
            return;
        auto delegate = reading.owner.delegate();
        if (!delegate)
            return;
        // expat has refused a repeated attribute already.
        std::vector<Dictionary::Entry> entries;
        for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2)
            entries.emplace_back(attribute[0], Value(attribute[1]));
        delegate->didStartElement(reading.owner, name, Dictionary(std::move(entries)));
    }

    static void XMLCALL onEnd(void* userData, const XML_Char* name)
    {
        Reading& reading = of(userData);
        reading.flushText();
        if (reading.stopped)
            return;
        if (auto delegate = reading.owner.delegate())
            delegate->didEndElement(reading.owner, name);
    }

    static void XMLCALL onCharacters(void* userData, const XML_Char* characters, int length)
    {
        Reading& reading = of(userData);
        if (!reading.stopped)
            reading.text.append(characters, size_t(length));
    }

    // A document type declaration is where entities are declared: refusing it keeps every
    // entity unexpanded and every external one unfetched.
    static void XMLCALL onDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of(userData).stop(XMLParserInternalError, "document type declarations are not read");
    }
};

XMLParser::XMLParser(Data data) : m_data(std::move(data)) {}

XMLParser::~XMLParser() = default;

bool XMLParser::parse()
{
    if (m_started)
        return false;
    m_started = true;
    // A delegate may drop the last other reference to the parser while it reads.
    auto keepAlive = self<XMLParser>();
    Reading reading(*this);
    if (!reading.expat) {
        m_error = Error::create(XMLParserErrorDomain, XMLParserOutOfMemoryError);
        if (auto delegate = this->delegate())
            delegate->parseErrorOccurred(*this, m_error);
        return false;
    }
    m_reading = &reading;
    // expat takes an int length: a larger document goes in pieces, the last one marked final.
    constexpr size_t largestPiece = size_t(1) << 30;
    auto bytes = reinterpret_cast<const char*>(m_data.bytes());
    size_t left = m_data.length();
    XML_Status status;
    do {
        size_t piece = std::min(left, largestPiece);
        status = XML_Parse(reading.expat.get(), bytes, int(piece), piece == left);
        bytes += piece;
        left -= piece;
    } while (status == XML_STATUS_OK && left > 0);
    m_line = int64_t(XML_GetCurrentLineNumber(reading.expat.get()));
    m_column = int64_t(XML_GetCurrentColumnNumber(reading.expat.get())) + 1;
    m_reading = nullptr;
    if (status == XML_STATUS_OK)
        return true;

    int64_t code = reading.stopCode;
    std::string message = reading.stopMessage;
    if (!reading.stopped) {
        XML_Error error = XML_GetErrorCode(reading.expat.get());
        code = xmlParserCodeFor(error, reading.sawElement);
        message = XML_ErrorString(error);
    }
    Dictionary userInfo{{XMLParserErrorLineNumberKey, Value(m_line)},
                        {XMLParserErrorColumnKey, Value(m_column)}};
    if (!message.empty())
        userInfo.set(XMLParserErrorMessageKey, Value(message));
    m_error = Error::create(XMLParserErrorDomain, code, std::move(userInfo));
    if (auto delegate = this->delegate())
        delegate->parseErrorOccurred(*this, m_error);
    return false;
}

void XMLParser::abortParsing()
{
    if (m_reading)
        m_reading->stop(XMLParserDelegateAbortedParseError, {});
}

int64_t XMLParser::lineNumber() const
{
    return m_reading ? int64_t(XML_GetCurrentLineNumber(m_reading->expat.get())) : m_line;
}

int64_t XMLParser::columnNumber() const
{
    return m_reading ? int64_t(XML_GetCurrentColumnNumber(m_reading->expat.get())) + 1 : m_column;
}

} // namespace Foundation
