// The grammar of the JSON stream parser as a state machine: one small class per place in a
// document (before the outer-most value, inside an object after a key, ...). Each state says
// which tokens it accepts, where an accepted token leads, whether a string there is a key,
// and what the parser answers when the input runs out in it. The states hold nothing that
// changes: each class has one process-wide instance (sharedInstance), made together with the
// others on first use, so a parser only keeps a pointer to its current state and a stack of
// the states to return to when a container closes. What every token asks (is it accepted,
// is it a key, where next) is answered from constants fixed when the states are made.
#pragma once

#include "libs/json/JsonTokeniser.h"

#include <cstdint>

class JsonStreamParser;

// What JsonStreamParser::parse answers.
enum class JsonStreamParserStatus {
    Complete = 0,
    WaitingForData = 1,
    Error = 2,
};

class JsonStreamParserState {
public:
    JsonStreamParserState(const JsonStreamParserState&) = delete;
    JsonStreamParserState& operator=(const JsonStreamParserState&) = delete;
    virtual ~JsonStreamParserState() = default;

    bool parserShouldAcceptToken(const JsonStreamParser&, JsonTokenKind token) const
    {
        return token > JsonTokenKind::None && (m_accepted >> unsigned(token) & 1);
    }
    virtual JsonStreamParserStatus parserShouldReturn(const JsonStreamParser& parser) const;
    // Moves the parser on after a token accepted here, or after a container that opened here
    // has closed.
    virtual void parserShouldTransitionTo(JsonStreamParser& parser, JsonTokenKind token) const;
    bool needKey() const { return m_needKey; }
    virtual const char* name() const = 0;
    virtual bool isError() const { return false; }
    // Where parserShouldTransitionTo always leads from here; nothing where it depends on the
    // parser or no token is accepted.
    const JsonStreamParserState* next() const { return m_next; }

protected:
    struct Traits {
        // The token kinds accepted, a set from JsonTokenSets.
        uint32_t accepted = 0;
        const JsonStreamParserState* next = nullptr;
        bool needKey = false;
    };
    explicit JsonStreamParserState(Traits traits)
        : m_accepted(traits.accepted), m_next(traits.next), m_needKey(traits.needKey)
    {
    }

private:
    uint32_t m_accepted;
    const JsonStreamParserState* m_next;
    bool m_needKey;
};

// The one instance of every state, made together so that each can point to the next.
struct JsonStreamParserStates;

class JsonStreamParserStateStart : public JsonStreamParserState {
public:
    static const JsonStreamParserStateStart& sharedInstance();
    void parserShouldTransitionTo(JsonStreamParser& parser, JsonTokenKind token) const override;
    const char* name() const override { return "before outer-most array or object"; }

private:
    friend struct JsonStreamParserStates;
    JsonStreamParserStateStart();
};

class JsonStreamParserStateComplete : public JsonStreamParserState {
public:
    static const JsonStreamParserStateComplete& sharedInstance();
    JsonStreamParserStatus parserShouldReturn(const JsonStreamParser& parser) const override;
    const char* name() const override { return "after outer-most array or object"; }

private:
    friend struct JsonStreamParserStates;
    JsonStreamParserStateComplete();
};

class JsonStreamParserStateError : public JsonStreamParserState {
public:
    static const JsonStreamParserStateError& sharedInstance();
    JsonStreamParserStatus parserShouldReturn(const JsonStreamParser& parser) const override;
    bool isError() const override { return true; }
    const char* name() const override { return "in error"; }

private:
    friend struct JsonStreamParserStates;
    JsonStreamParserStateError();
};

class JsonStreamParserStateObjectStart : public JsonStreamParserState {
public:
    static const JsonStreamParserStateObjectStart& sharedInstance();
    const char* name() const override { return "at beginning of object"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateObjectStart(const JsonStreamParserState* next);
};

class JsonStreamParserStateObjectGotKey : public JsonStreamParserState {
public:
    static const JsonStreamParserStateObjectGotKey& sharedInstance();
    const char* name() const override { return "after object key"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateObjectGotKey(const JsonStreamParserState* next);
};

class JsonStreamParserStateObjectSeparator : public JsonStreamParserState {
public:
    static const JsonStreamParserStateObjectSeparator& sharedInstance();
    const char* name() const override { return "as object value"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateObjectSeparator(const JsonStreamParserState* next);
};

class JsonStreamParserStateObjectGotValue : public JsonStreamParserState {
public:
    static const JsonStreamParserStateObjectGotValue& sharedInstance();
    const char* name() const override { return "after object value"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateObjectGotValue(const JsonStreamParserState* next);
};

class JsonStreamParserStateObjectNeedKey : public JsonStreamParserState {
public:
    static const JsonStreamParserStateObjectNeedKey& sharedInstance();
    const char* name() const override { return "in place of object key"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateObjectNeedKey(const JsonStreamParserState* next);
};

class JsonStreamParserStateArrayStart : public JsonStreamParserState {
public:
    static const JsonStreamParserStateArrayStart& sharedInstance();
    const char* name() const override { return "at array start"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateArrayStart(const JsonStreamParserState* next);
};

class JsonStreamParserStateArrayGotValue : public JsonStreamParserState {
public:
    static const JsonStreamParserStateArrayGotValue& sharedInstance();
    const char* name() const override { return "after array value"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateArrayGotValue(const JsonStreamParserState* next);
};

class JsonStreamParserStateArrayNeedValue : public JsonStreamParserState {
public:
    static const JsonStreamParserStateArrayNeedValue& sharedInstance();
    const char* name() const override { return "as array value"; }

private:
    friend struct JsonStreamParserStates;
    explicit JsonStreamParserStateArrayNeedValue(const JsonStreamParserState* next);
};
