// The platform's event-driven XML reader (on expat): made with a document's bytes, `parse()`
// reads them in one go on the calling thread and tells its delegate, in document order, of each
// element's start (its name and attributes), its text and its end, then answers whether the
// document was read whole. A delegate may stop the reading from any of its callbacks with
// `abortParsing()`; nothing more is told after that, and the reading fails with code 512.
//
// A failure (malformed XML, an abort) is told to the delegate once, as `parseErrorOccurred`,
// and kept as `parserError()`: domain "NSXMLParserErrorDomain", the platform's code, and the
// reader's message, line and column in the user info.
//
// Documents come from servers, so the reader trusts none of them: a document type declaration
// is refused as soon as it is seen, which leaves no entity to declare (nothing is expanded, no
// external entity is fetched) and only the predefined entities and character references
// remain. Names are taken as written (no namespace processing); text arrives in runs, one
// `foundCharacters` per run of text between two tags, CDATA sections included.
#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Foundation {

inline constexpr const char* XMLParserErrorDomain = "NSXMLParserErrorDomain";
// User-info keys of a reading error.
inline constexpr const char* XMLParserErrorMessageKey = "NSXMLParserErrorMessage";
inline constexpr const char* XMLParserErrorLineNumberKey = "NSXMLParserErrorLineNumber";
inline constexpr const char* XMLParserErrorColumnKey = "NSXMLParserErrorColumn";

// The platform's codes for the failures this reader tells apart; any other malformation is
// InternalError with the reader's own message.
enum XMLParserErrorCode : int {
    XMLParserInternalError = 1,
    XMLParserOutOfMemoryError = 2,
    XMLParserEmptyDocumentError = 4,
    XMLParserPrematureDocumentEndError = 5,
    XMLParserInvalidCharacterError = 9,
    XMLParserUndeclaredEntityError = 26,
    XMLParserEntityIsExternalError = 29,
    XMLParserUnknownEncodingError = 31,
    XMLParserAttributeRedefinedError = 42,
    XMLParserTagNameMismatchError = 76,
    XMLParserInvalidEncodingError = 81,
    XMLParserExtraContentError = 86,
    XMLParserEntityRefLoopError = 89,
    XMLParserDelegateAbortedParseError = 512,
};

class XMLParser;

// What a reading tells; every callback is optional.
class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    // The attributes map names to their texts, in the order written.
    virtual void didStartElement(XMLParser& parser, const std::string& elementName,
                                 const Dictionary& attributes)
    {
    }
    virtual void didEndElement(XMLParser& parser, const std::string& elementName) {}
    virtual void foundCharacters(XMLParser& parser, const std::string& string) {}
    virtual void parseErrorOccurred(XMLParser& parser, const ErrorPtr& parseError) {}
};

class XMLParser : public Named<XMLParser, "NSXMLParser"> {
public:
    explicit XMLParser(Data data);
    ~XMLParser() override;

    std::shared_ptr<XMLParserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<XMLParserDelegate> delegate) { m_delegate = std::move(delegate); }

    // Reads the document, telling the delegate as it goes; true when it was read whole. A
    // parser reads once: a second call tells nothing and answers false.
    bool parse();
    // Stops a reading in progress (called from a delegate callback); outside one it does nothing.
    void abortParsing();

    // The failure of the reading, or null.
    ErrorPtr parserError() const { return m_error; }
    // Where the reading is (1-based), or where it stopped once it is over.
    int64_t lineNumber() const;
    int64_t columnNumber() const;

private:
    struct Reading;
    friend struct Reading;

    Data m_data;
    std::weak_ptr<XMLParserDelegate> m_delegate;
    ErrorPtr m_error;
    Reading* m_reading = nullptr;
    bool m_started = false;
    int64_t m_line = 0;
    int64_t m_column = 0;
};

} // namespace Foundation
