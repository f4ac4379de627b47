// A push parser for JSON text: parse() takes the bytes that have arrived and reads as far as
// they go, reporting each event to its delegate, and answers whether the document is
// complete, needs more bytes, or failed (the text of the failure in error()). A document may
// arrive in any number of pieces, split anywhere. The grammar lives in the shared state
// objects of JsonStreamParserState; the parser keeps the current state and, for every open
// array or object, the state to return to when it closes. The outer-most value must be an
// array or an object, nested at most maxDepth deep.
#pragma once

#include "libs/json/JsonStreamParserDelegate.h"
#include "libs/json/JsonStreamParserState.h"
#include "libs/json/JsonTokeniser.h"

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class JsonStreamParser {
public:
    JsonStreamParser();

    JsonStreamParserStatus parse(std::string_view data);
    JsonStreamParserStatus parse(const Foundation::Data& data) { return parse(data.view()); }

    // The name a token kind has in error messages ("start of array", "boolean", ...).
    static const char* tokenName(JsonTokenKind token);
    void maxDepthError();
    void handleTokenNotExpectedHere(JsonTokenKind token);
    void handleObjectStart();
    void handleObjectEnd(JsonTokenKind token);
    void handleArrayStart();
    void handleArrayEnd(JsonTokenKind token);

    JsonTokeniser& tokeniser() { return *m_tokeniser; }
    // With it, the parser returns to its start after each outer-most value and reads the next.
    bool supportMultipleDocuments() const { return m_supportMultipleDocuments; }
    void setSupportMultipleDocuments(bool support) { m_supportMultipleDocuments = support; }
    const std::string& error() const { return m_error; }
    void setError(std::string error) { m_error = std::move(error); }
    std::shared_ptr<JsonStreamParserDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<JsonStreamParserDelegate> delegate) { m_delegate = std::move(delegate); }
    uint32_t maxDepth() const { return m_maxDepth; }
    void setMaxDepth(uint32_t maxDepth) { m_maxDepth = maxDepth; }
    const JsonStreamParserState& state() const { return *m_state; }
    void setState(const JsonStreamParserState& state) { m_state = &state; }
    const std::vector<const JsonStreamParserState*>& stateStack() const { return m_stateStack; }

private:
    // Hands an event to `delegate`, or, when there is none, to the delegate if one is set by
    // now. Delegate is the adapter itself where that is the delegate, so that its events are
    // direct calls.
    template <class Delegate, class Event> void notify(Delegate* delegate, Event&& event)
    {
        if (delegate) {
            event(*delegate);
        } else if (auto locked = m_delegate.lock()) {
            event(*locked);
        }
    }
    template <class Delegate> JsonStreamParserStatus parseTokens(Delegate* delegate);
    template <class Delegate> void openContainer(Delegate* delegate, bool array);
    template <class Delegate> void closeContainer(Delegate* delegate, JsonTokenKind token, bool array);
    JsonStreamParserStatus fail();
    // The state's transition, taken without a virtual call where the state fixes it.
    void advance(JsonTokenKind token)
    {
        if (const JsonStreamParserState* next = m_state->next())
            m_state = next;
        else
            m_state->parserShouldTransitionTo(*this, token);
    }

    std::unique_ptr<JsonTokeniser> m_tokeniser;
    bool m_supportMultipleDocuments = false;
    std::string m_error;
    std::weak_ptr<JsonStreamParserDelegate> m_delegate;
    uint32_t m_maxDepth = 32;
    const JsonStreamParserState* m_state;
    std::vector<const JsonStreamParserState*> m_stateStack;
    // The delegate, held for the length of one parse() so that events need no lock each.
    JsonStreamParserDelegate* m_eventDelegate = nullptr;
};
