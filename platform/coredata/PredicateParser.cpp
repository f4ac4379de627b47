// Parsing of predicate format texts: the text is cut into tokens first (arguments are taken in
// order as their conversions are met), then a recursive descent builds the tree. OR binds
// loosest, then AND, then NOT; runs of the same connective become one compound, as the
// platform's parser makes them. The descent counts how deep NOT, parentheses and braces nest
// and stops at detail::MaxFormatNesting, so no text can run it out of stack.
#include "platform/coredata/detail/PredicateNode.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/NoDestructor.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace CoreData {

namespace {

using Foundation::Value;
using Kind = Predicate::Node::Kind;
using Operator = Predicate::Operator;

struct ParseError {
    // The text nests deeper than the parser takes.
    bool tooDeep = false;
};

struct Token {
    enum class Type {
        LeftParen,
        RightParen,
        LeftBrace,
        RightBrace,
        Comma,
        Operator, // == != < <= > >=, normalised
        Modifiers,
        Bang,
        AndSymbol,
        OrSymbol,
        Word,     // a key path or keyword
        Constant, // a literal or a value argument
        KeyPath,  // a %K argument or an escaped (#) key
        End,
    };
    Type type = Type::End;
    std::string text;
    Value value;
    unsigned options = 0;
    // A constant taken from the arguments: which one, and its conversion ('@', 'd', 'u', 'f').
    int argument = -1;
    char conversion = 0;
};

bool isWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isWordChar(char c)
{
    return isWordStart(c) || std::isdigit(static_cast<unsigned char>(c));
}

bool equalsKeyword(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) != keyword[i])
            return false;
    return true;
}

// An argument as its conversion takes it.
Value convertedArgument(const Value& argument, char conversion)
{
    switch (conversion) {
    case 'd':
        return Value(int64_t(argument.longLongValue()));
    case 'u':
        return Value(uint64_t(argument.unsignedLongLongValue()));
    case 'f':
        return Value(argument.doubleValue());
    default:
        return argument;
    }
}

class Lexer {
public:
    Lexer(std::string_view text, const Foundation::Array& arguments) : m_text(text), m_arguments(arguments) {}

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        for (;;) {
            skipSpace();
            if (m_pos >= m_text.size()) {
                tokens.push_back({});
                return tokens;
            }
            tokens.push_back(next(tokens));
        }
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    bool startsWith(std::string_view s) const { return m_text.substr(m_pos).starts_with(s); }

    Token make(Token::Type type, std::string text = {})
    {
        Token t;
        t.type = type;
        t.text = std::move(text);
        return t;
    }

    Token next(const std::vector<Token>& before)
    {
        char c = m_text[m_pos];
        switch (c) {
        case '(':
            ++m_pos;
            return make(Token::Type::LeftParen);
        case ')':
            ++m_pos;
            return make(Token::Type::RightParen);
        case '{':
            ++m_pos;
            return make(Token::Type::LeftBrace);
        case '}':
            ++m_pos;
            return make(Token::Type::RightBrace);
        case ',':
            ++m_pos;
            return make(Token::Type::Comma);
        case '[':
            return modifiers(before);
        case '\'':
        case '"':
            return quoted(c);
        case '%':
            return argument();
        case '#':
            return escapedKey();
        default:
            break;
        }
        static constexpr std::pair<std::string_view, std::string_view> symbols[] = {
            {"==", "=="}, {"=<", "<="}, {"=>", ">="}, {"!=", "!="}, {"<>", "!="},
            {"<=", "<="}, {">=", ">="}, {"=", "=="},  {"<", "<"},   {">", ">"},
        };
        for (auto [symbol, normal] : symbols)
            if (startsWith(symbol)) {
                m_pos += symbol.size();
                return make(Token::Type::Operator, std::string(normal));
            }
        if (startsWith("&&")) {
            m_pos += 2;
            return make(Token::Type::AndSymbol);
        }
        if (startsWith("||")) {
            m_pos += 2;
            return make(Token::Type::OrSymbol);
        }
        if (c == '!') {
            ++m_pos;
            return make(Token::Type::Bang);
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '-' && m_pos + 1 < m_text.size() &&
             std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1]))))
            return number();
        if (isWordStart(c))
            return word();
        throw ParseError{};
    }

    Token modifiers(const std::vector<Token>& before)
    {
        // Only right after an operator ("==[c]", "CONTAINS[cd]").
        bool afterOperator =
            !before.empty() && (before.back().type == Token::Type::Operator ||
                                (before.back().type == Token::Type::Word && !before.back().text.empty()));
        size_t close = m_text.find(']', m_pos);
        if (!afterOperator || close == std::string_view::npos)
            throw ParseError{};
        Token t = make(Token::Type::Modifiers);
        for (char m : m_text.substr(m_pos + 1, close - m_pos - 1)) {
            switch (std::tolower(static_cast<unsigned char>(m))) {
            case 'c':
                t.options |= Predicate::CaseInsensitive;
                break;
            case 'd':
                t.options |= Predicate::DiacriticInsensitive;
                break;
            case 'n': // normalised input: nothing to do for already composed text
            case 'l':
                break;
            default:
                throw ParseError{};
            }
        }
        m_pos = close + 1;
        return t;
    }

    Token quoted(char quote)
    {
        std::string out;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != quote) {
            char c = m_text[m_pos++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                throw ParseError{};
            char e = m_text[m_pos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            default:
                out += e;
            }
        }
        if (m_pos >= m_text.size())
            throw ParseError{};
        ++m_pos;
        Token t = make(Token::Type::Constant);
        t.value = Value(std::move(out));
        return t;
    }

    Token number()
    {
        size_t start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        if (startsWith("0x") || startsWith("0X")) {
            m_pos += 2;
            size_t digits = m_pos;
            while (m_pos < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
            if (m_pos == digits)
                throw ParseError{};
            Token t = make(Token::Type::Constant);
            std::string text(m_text.substr(start, m_pos - start));
            t.value = Value(int64_t(std::strtoll(text.c_str(), nullptr, 16)));
            return t;
        }
        bool real = false;
        auto digits = [&] {
            while (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])))
                ++m_pos;
        };
        digits();
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' &&
            std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1]))) {
            real = true;
            ++m_pos;
            digits();
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            size_t mark = m_pos++;
            if (m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+'))
                ++m_pos;
            if (m_pos < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_pos]))) {
                real = true;
                digits();
            } else {
                m_pos = mark;
            }
        }
        if (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
            throw ParseError{};
        std::string text(m_text.substr(start, m_pos - start));
        Token t = make(Token::Type::Constant);
        if (real) {
            t.value = Value(std::strtod(text.c_str(), nullptr));
        } else {
            errno = 0;
            long long v = std::strtoll(text.c_str(), nullptr, 10);
            t.value = errno == ERANGE ? Value(std::strtod(text.c_str(), nullptr)) : Value(int64_t(v));
        }
        return t;
    }

    // A word and the dotted words after it: a key path or a keyword.
    std::string dottedWord()
    {
        size_t start = m_pos;
        for (;;) {
            while (m_pos < m_text.size() && isWordChar(m_text[m_pos]))
                ++m_pos;
            if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && isWordStart(m_text[m_pos + 1])) {
                ++m_pos;
                continue;
            }
            break;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    Token word() { return make(Token::Type::Word, dottedWord()); }

    Token escapedKey()
    {
        ++m_pos;
        if (m_pos >= m_text.size() || !isWordStart(m_text[m_pos]))
            throw ParseError{};
        return make(Token::Type::KeyPath, dottedWord());
    }

    const Value& takeArgument()
    {
        if (m_nextArgument >= m_arguments.size())
            Foundation::Exception::raise(
                Foundation::InvalidArgumentException,
                "Insufficient arguments for conversion characters specified in format "
                "string.");
        return m_arguments[m_nextArgument++];
    }

    Token argument()
    {
        std::string_view rest = m_text.substr(m_pos + 1);
        static constexpr std::string_view integerConversions[] = {"lld", "lli", "llu", "ld", "li", "lu",
                                                                  "d",   "i",   "u",   "qd", "qi"};
        static constexpr std::string_view realConversions[] = {"lf", "f", "g", "e"};
        if (rest.starts_with("@")) {
            m_pos += 2;
            Token t = make(Token::Type::Constant);
            t.argument = int(m_nextArgument);
            t.conversion = '@';
            t.value = takeArgument();
            return t;
        }
        if (rest.starts_with("K")) {
            m_pos += 2;
            const Value& key = takeArgument();
            if (!key.isString() || key.string().empty())
                throw ParseError{};
            std::string path = key.string();
            // "%K.rest" continues the key path.
            if (m_pos + 1 < m_text.size() && m_text[m_pos] == '.' && isWordStart(m_text[m_pos + 1])) {
                ++m_pos;
                path.append(".").append(dottedWord());
            }
            return make(Token::Type::KeyPath, std::move(path));
        }
        for (std::string_view conversion : integerConversions)
            if (rest.starts_with(conversion)) {
                m_pos += 1 + conversion.size();
                Token t = make(Token::Type::Constant);
                t.argument = int(m_nextArgument);
                t.conversion = conversion.back() == 'u' ? 'u' : 'd';
                t.value = convertedArgument(takeArgument(), t.conversion);
                return t;
            }
        for (std::string_view conversion : realConversions)
            if (rest.starts_with(conversion)) {
                m_pos += 1 + conversion.size();
                Token t = make(Token::Type::Constant);
                t.argument = int(m_nextArgument);
                t.conversion = 'f';
                t.value = convertedArgument(takeArgument(), t.conversion);
                return t;
            }
        throw ParseError{};
    }

    std::string_view m_text;
    const Foundation::Array& m_arguments;
    size_t m_pos = 0;
    size_t m_nextArgument = 0;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Predicate run()
    {
        Predicate p = parseOr();
        if (peek().type != Token::Type::End)
            throw ParseError{};
        return p;
    }

private:
    const Token& peek(size_t ahead = 0) const
    {
        return m_tokens[std::min(m_index + ahead, m_tokens.size() - 1)];
    }
    const Token& take() { return m_tokens[std::min(m_index++, m_tokens.size() - 1)]; }
    bool peekWord(std::string_view keyword, size_t ahead = 0) const
    {
        return peek(ahead).type == Token::Type::Word && equalsKeyword(peek(ahead).text, keyword);
    }

    Predicate compound(Kind kind, std::vector<Predicate> parts)
    {
        if (parts.size() == 1)
            return parts.front();
        Predicate::Node node;
        node.kind = kind;
        node.children = std::move(parts);
        return PredicateAccess::make(std::move(node));
    }

    Predicate parseOr()
    {
        std::vector<Predicate> parts{parseAnd()};
        while (peek().type == Token::Type::OrSymbol || peekWord("OR")) {
            take();
            parts.push_back(parseAnd());
        }
        return compound(Kind::Or, std::move(parts));
    }

    Predicate parseAnd()
    {
        std::vector<Predicate> parts{parseNot()};
        while (peek().type == Token::Type::AndSymbol || peekWord("AND")) {
            take();
            parts.push_back(parseNot());
        }
        return compound(Kind::And, std::move(parts));
    }

    Predicate parseNot()
    {
        if (peek().type == Token::Type::Bang || peekWord("NOT")) {
            take();
            Nesting level(m_nesting);
            return Predicate::notPredicateWithSubpredicate(parseNot());
        }
        return parsePrimary();
    }

    Predicate parsePrimary()
    {
        if (peek().type == Token::Type::LeftParen) {
            take();
            Nesting level(m_nesting);
            Predicate inner = parseOr();
            if (take().type != Token::Type::RightParen)
                throw ParseError{};
            return inner;
        }
        if (peekWord("TRUEPREDICATE")) {
            take();
            return Predicate::predicateWithValue(true);
        }
        if (peekWord("FALSEPREDICATE")) {
            take();
            return Predicate::predicateWithValue(false);
        }
        return parseComparison();
    }

    Predicate parseComparison()
    {
        Predicate::Node node;
        node.kind = Kind::Comparison;
        bool none = false;
        if (peekWord("ANY") || peekWord("SOME")) {
            take();
            node.modifier = Predicate::Modifier::Any;
        } else if (peekWord("ALL")) {
            take();
            node.modifier = Predicate::Modifier::All;
        } else if (peekWord("NONE")) {
            take();
            node.modifier = Predicate::Modifier::Any;
            none = true;
        }
        node.lhs = parseExpression();
        node.op = parseOperator();
        if (peek().type == Token::Type::Modifiers)
            node.options = take().options;
        node.rhs = parseExpression();
        if (node.op == Operator::Between &&
            !(node.rhs.kind == PredicateExpression::Kind::Aggregate && node.rhs.elements.size() == 2) &&
            !(node.rhs.kind == PredicateExpression::Kind::Constant && node.rhs.constant.isArray() &&
              node.rhs.constant.count() == 2))
            throw ParseError{};
        Predicate comparison = PredicateAccess::make(std::move(node));
        return none ? Predicate::notPredicateWithSubpredicate(comparison) : comparison;
    }

    Operator parseOperator()
    {
        const Token& t = take();
        if (t.type == Token::Type::Operator) {
            static constexpr std::pair<std::string_view, Operator> symbols[] = {
                {"==", Operator::EqualTo},    {"!=", Operator::NotEqualTo},
                {"<", Operator::LessThan},    {"<=", Operator::LessThanOrEqualTo},
                {">", Operator::GreaterThan}, {">=", Operator::GreaterThanOrEqualTo},
            };
            for (auto [symbol, op] : symbols)
                if (t.text == symbol)
                    return op;
        }
        if (t.type == Token::Type::Word) {
            static constexpr std::pair<std::string_view, Operator> words[] = {
                {"LIKE", Operator::Like},
                {"BEGINSWITH", Operator::BeginsWith},
                {"ENDSWITH", Operator::EndsWith},
                {"CONTAINS", Operator::Contains},
                {"IN", Operator::In},
                {"BETWEEN", Operator::Between},
            };
            for (auto [word, op] : words)
                if (equalsKeyword(t.text, word))
                    return op;
        }
        throw ParseError{};
    }

    static bool isReserved(std::string_view word)
    {
        static constexpr std::string_view reserved[] = {
            "AND",   "OR",   "NOT",  "IN",       "LIKE",     "BEGINSWITH",    "ENDSWITH",       "CONTAINS",
            "ANY",   "SOME", "ALL",  "NONE",     "BETWEEN",  "TRUEPREDICATE", "FALSEPREDICATE", "MATCHES",
            "FIRST", "LAST", "SIZE", "SUBQUERY", "FUNCTION", "CAST",
        };
        for (std::string_view r : reserved)
            if (equalsKeyword(word, r))
                return true;
        return false;
    }

    PredicateExpression parseExpression()
    {
        const Token& t = take();
        switch (t.type) {
        case Token::Type::Constant: {
            PredicateExpression constant = PredicateExpression::makeConstant(t.value);
            constant.argument = t.argument;
            return constant;
        }
        case Token::Type::KeyPath:
            return PredicateExpression::makeKeyPath(t.text);
        case Token::Type::LeftBrace:
            return parseAggregate();
        case Token::Type::Word:
            return wordExpression(t.text);
        default:
            throw ParseError{};
        }
    }

    PredicateExpression parseAggregate()
    {
        Nesting level(m_nesting);
        PredicateExpression aggregate;
        aggregate.kind = PredicateExpression::Kind::Aggregate;
        if (peek().type == Token::Type::RightBrace) {
            take();
            return aggregate;
        }
        for (;;) {
            aggregate.elements.push_back(parseExpression());
            const Token& t = take();
            if (t.type == Token::Type::RightBrace)
                return aggregate;
            if (t.type != Token::Type::Comma)
                throw ParseError{};
        }
    }

    PredicateExpression wordExpression(const std::string& text)
    {
        std::string_view head = std::string_view(text).substr(0, text.find('.'));
        bool dotted = head.size() != text.size();
        if (!dotted) {
            if (equalsKeyword(text, "YES") || equalsKeyword(text, "TRUE"))
                return PredicateExpression::makeConstant(Value(true));
            if (equalsKeyword(text, "NO") || equalsKeyword(text, "FALSE"))
                return PredicateExpression::makeConstant(Value(false));
            if (equalsKeyword(text, "NIL") || equalsKeyword(text, "NULL"))
                return PredicateExpression::makeConstant(Value());
        }
        if (equalsKeyword(head, "SELF")) {
            if (!dotted) {
                PredicateExpression self;
                self.kind = PredicateExpression::Kind::Self;
                return self;
            }
            return PredicateExpression::makeKeyPath(text.substr(head.size() + 1));
        }
        if (isReserved(head) || head.front() == '$')
            throw ParseError{};
        return PredicateExpression::makeKeyPath(text);
    }

    // One more level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(size_t& depth) : m_depth(depth)
        {
            if (m_depth >= detail::MaxFormatNesting)
                throw ParseError{true};
            ++m_depth;
        }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        ~Nesting() { --m_depth; }

    private:
        size_t& m_depth;
    };

    std::vector<Token> m_tokens;
    size_t m_index = 0;
    size_t m_nesting = 0;
};

// Parses of format texts whose arguments only give values, kept by text: imports build the same
// few predicates with new numbers for every row, and a parse costs more than the fetch's own work.
class ParseCache {
public:
    struct Entry {
        Predicate parsed;
        std::string conversions; // of the arguments, in order
    };

    std::optional<Entry> find(std::string_view format)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(format);
        if (it == m_entries.end())
            return std::nullopt;
        return it->second;
    }

    void add(std::string_view format, Entry entry)
    {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= MaxEntries)
            m_entries.clear();
        m_entries.emplace(std::string(format), std::move(entry));
    }

private:
    static constexpr size_t MaxEntries = 512;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> m_entries;
};

ParseCache& parseCache()
{
    static Foundation::NoDestructor<ParseCache> s_cache;
    return *s_cache;
}

void substitute(PredicateExpression& expression, const std::vector<Value>& values)
{
    if (expression.argument >= 0)
        expression.constant = values[size_t(expression.argument)];
    for (auto& element : expression.elements)
        substitute(element, values);
}

// The kept parse with this call's argument values in place of the first call's.
Predicate withArguments(const Predicate& parsed, const std::vector<Value>& values)
{
    Predicate::Node node = PredicateAccess::node(parsed);
    substitute(node.lhs, values);
    substitute(node.rhs, values);
    for (auto& child : node.children)
        child = withArguments(child, values);
    if (node.kind == Kind::Comparison && node.op == Operator::Between && node.rhs.argument >= 0 &&
        !(node.rhs.constant.isArray() && node.rhs.constant.count() == 2))
        throw ParseError{};
    return PredicateAccess::make(std::move(node));
}

} // namespace

Predicate Predicate::predicateWithFormatArgumentArray(std::string_view format,
                                                      const Foundation::Array& arguments)
{
    // A %K argument changes the shape of the parse, so such texts are parsed every time.
    const bool cacheable = format.find("%K") == std::string_view::npos;
    try {
        if (cacheable) {
            if (auto kept = parseCache().find(format)) {
                if (arguments.size() < kept->conversions.size())
                    Foundation::Exception::raise(
                        Foundation::InvalidArgumentException,
                        "Insufficient arguments for conversion characters specified in format string.");
                std::vector<Value> values;
                values.reserve(kept->conversions.size());
                for (size_t i = 0; i < kept->conversions.size(); ++i)
                    values.push_back(convertedArgument(arguments[i], kept->conversions[i]));
                return withArguments(kept->parsed, values);
            }
        }
        std::vector<Token> tokens = Lexer(format, arguments).run();
        std::string conversions;
        for (const Token& t : tokens)
            if (t.argument >= 0)
                conversions += t.conversion;
        Predicate parsed = Parser(std::move(tokens)).run();
        if (cacheable)
            parseCache().add(format, {parsed, std::move(conversions)});
        return parsed;
    } catch (const ParseError& error) {
        std::string reason = "Unable to parse the format string \"" + std::string(format) + "\"";
        if (error.tooDeep)
            reason += ": nested deeper than " + std::to_string(detail::MaxFormatNesting) + " levels";
        Foundation::Exception::raise(Foundation::InvalidArgumentException, reason);
    }
}

} // namespace CoreData
