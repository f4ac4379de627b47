// Where a JSON stream writer stands in the document it writes (before the outer-most value,
// after an object key, inside an array, ...), as one small class per place. A state says
// what separator the next value needs, whether a key must come next, where a written value
// leads, which bracket may close there, and how human-readable output is indented there.
// States hold no data: each class has one process-wide instance (sharedInstance).
#pragma once

class JsonStreamWriter;

class JsonStreamWriterState {
public:
    JsonStreamWriterState() = default;
    JsonStreamWriterState(const JsonStreamWriterState&) = delete;
    JsonStreamWriterState& operator=(const JsonStreamWriterState&) = delete;
    virtual ~JsonStreamWriterState() = default;

    // True (with the writer's error set) where nothing may be written.
    virtual bool isInvalidState(JsonStreamWriter& writer) const;
    virtual void appendSeparator(JsonStreamWriter& writer) const;
    // True (with the writer's error set) where only a key may come.
    virtual bool expectingKey(JsonStreamWriter& writer) const;
    virtual void transitionState(JsonStreamWriter& writer) const;
    // A line feed and two blanks for each open array or object.
    virtual void appendWhitespace(JsonStreamWriter& writer) const;
    // The bracket that closes the innermost open container here; 0 where none may close.
    virtual char closingBracket() const;
    // True (with the writer's error set) where `bracket` (']' or '}') is not that bracket.
    virtual bool refusesClose(JsonStreamWriter& writer, char bracket) const;
};

class JsonStreamWriterStateStart : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateStart& sharedInstance();
    void transitionState(JsonStreamWriter& writer) const override;
};

class JsonStreamWriterStateComplete : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateComplete& sharedInstance();
    bool isInvalidState(JsonStreamWriter& writer) const override;
};

class JsonStreamWriterStateObjectStart : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateObjectStart& sharedInstance();
    bool expectingKey(JsonStreamWriter& writer) const override;
    void transitionState(JsonStreamWriter& writer) const override;
    char closingBracket() const override;
};

class JsonStreamWriterStateObjectKey : public JsonStreamWriterStateObjectStart {
public:
    static const JsonStreamWriterStateObjectKey& sharedInstance();
    void appendSeparator(JsonStreamWriter& writer) const override;
};

class JsonStreamWriterStateObjectValue : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateObjectValue& sharedInstance();
    void appendSeparator(JsonStreamWriter& writer) const override;
    void transitionState(JsonStreamWriter& writer) const override;
    void appendWhitespace(JsonStreamWriter& writer) const override;
    bool refusesClose(JsonStreamWriter& writer, char bracket) const override;
};

class JsonStreamWriterStateArrayStart : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateArrayStart& sharedInstance();
    void transitionState(JsonStreamWriter& writer) const override;
    char closingBracket() const override;
};

class JsonStreamWriterStateArrayValue : public JsonStreamWriterState {
public:
    static const JsonStreamWriterStateArrayValue& sharedInstance();
    void appendSeparator(JsonStreamWriter& writer) const override;
    char closingBracket() const override;
};
