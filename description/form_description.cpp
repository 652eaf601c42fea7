#include "form_description.h"

#include <charconv>
#include <cstddef>
#include <functional>
#include <map>
#include <system_error>
#include <utility>

namespace {

// Deep enough for any window, shallow enough that a broken file cannot exhaust the stack.
constexpr int MaxNesting = 64;

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw EFormDescriptionError(
        "window description, line " + std::to_string(line) + ": " + message);
}

// Plain ASCII tests: the <cctype> ones depend on the locale and misbehave on the
// negative chars that UTF-8 bytes become.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }

enum class TTokenKind {
    EndOfInput,
    EndOfLine,
    At,
    OpenBrace,
    CloseBrace,
    Colon,
    Identifier,
    Integer,
    String,
    Invalid, // anything else, kept so that the parser can say what it expected instead
};

struct TToken {
    TTokenKind Kind = TTokenKind::EndOfInput;
    std::string Text; // identifier, integer digits, unescaped string, or the invalid bytes
    int Line = 0;
    bool Dotted = false; // an identifier with '.' in it; allowed only as a property name
};

std::string Describe(const TToken& token)
{
    switch (token.Kind) {
    case TTokenKind::EndOfInput:
        return "end of input";
    case TTokenKind::EndOfLine:
        return "end of line";
    case TTokenKind::At:
        return "'@'";
    case TTokenKind::OpenBrace:
        return "'{'";
    case TTokenKind::CloseBrace:
        return "'}'";
    case TTokenKind::Colon:
        return "':'";
    case TTokenKind::String:
        return "a string";
    case TTokenKind::Identifier:
    case TTokenKind::Integer:
        return "'" + token.Text + "'";
    case TTokenKind::Invalid:
        break;
    }
    const auto byte = static_cast<unsigned char>(token.Text.front());
    if (token.Text.size() == 1 && (byte < 0x20 || byte >= 0x7F)) {
        // Control characters and stray UTF-8 bytes would garble the message.
        constexpr const char* Hex = "0123456789ABCDEF";
        return std::string("byte 0x") + Hex[byte >> 4] + Hex[byte & 0xF];
    }
    return "'" + token.Text + "'";
}

// Hands out one token at a time, so that the first error in the file is the one
// reported, whether the lexer or the parser finds it.
class TLexer {
public:
    explicit TLexer(std::string_view text)
        : Text(text)
    {
    }

    TToken Next()
    {
        SkipSpaceAndComment();
        if (AtEnd()) {
            // After a final newline, "the end" is on the last line, not one past it.
            const bool afterNewline = Pos > 0 && Text[Pos - 1] == '\n';
            return { TTokenKind::EndOfInput, {}, afterNewline ? Line - 1 : Line };
        }
        const char c = Text[Pos];
        switch (c) {
        case '\n':
            ++Pos;
            return { TTokenKind::EndOfLine, {}, Line++ };
        case '@':
            return Single(TTokenKind::At);
        case '{':
            return Single(TTokenKind::OpenBrace);
        case '}':
            return Single(TTokenKind::CloseBrace);
        case ':':
            return Single(TTokenKind::Colon);
        case '"':
            return ReadString();
        default:
            break;
        }
        if (IsWordChar(c) || (c == '-' && IsDigit(Peek(1))))
            return ReadWord();
        return ReadInvalid();
    }

private:
    bool AtEnd() const { return Pos >= Text.size(); }
    char Peek(std::size_t offset) const
    {
        return Pos + offset < Text.size() ? Text[Pos + offset] : '\0';
    }

    void SkipSpaceAndComment()
    {
        // A lone '\r' counts as space, which makes CRLF files read like LF ones.
        while (!AtEnd() && (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\r'))
            ++Pos;
        if (!AtEnd() && Text[Pos] == '#') {
            while (!AtEnd() && Text[Pos] != '\n')
                ++Pos;
        }
    }

    TToken Single(TTokenKind kind)
    {
        ++Pos;
        return { kind, {}, Line };
    }

    std::size_t SkipWordChars()
    {
        const std::size_t start = Pos;
        while (!AtEnd() && IsWordChar(Text[Pos]))
            ++Pos;
        return Pos - start;
    }

    // Reads a maximal run of word characters (with dots after an identifier), so
    // that "12px" or "1Label" is one bad token rather than two good ones.
    TToken ReadWord()
    {
        const std::size_t start = Pos;
        TToken token { TTokenKind::Identifier, {}, Line };
        bool valid = true;
        if (IsLetter(Text[Pos])) {
            SkipWordChars();
            while (Peek(0) == '.') {
                ++Pos;
                token.Dotted = true;
                const char first = Peek(0);
                if (SkipWordChars() == 0 || IsDigit(first))
                    valid = false;
            }
        } else {
            if (Text[Pos] == '-')
                ++Pos;
            const std::size_t digitsStart = Pos;
            SkipWordChars();
            for (std::size_t i = digitsStart; i < Pos; ++i)
                valid = valid && IsDigit(Text[i]);
            token.Kind = TTokenKind::Integer;
        }
        token.Text = std::string(Text.substr(start, Pos - start));
        if (!valid)
            token.Kind = TTokenKind::Invalid;
        return token;
    }

    TToken ReadString()
    {
        constexpr const char* Unterminated
            = "unterminated string; a string must end with '\"' on the line it starts";
        TToken token { TTokenKind::String, {}, Line };
        ++Pos;
        for (;;) {
            const char c = Peek(0);
            if (AtEnd() || c == '\n' || c == '\r')
                Fail(token.Line, Unterminated);
            ++Pos;
            if (c == '"')
                return token;
            if (c != '\\') {
                token.Text += c;
                continue;
            }
            const char escaped = Peek(0);
            if (escaped == '"' || escaped == '\\')
                token.Text += escaped;
            else if (escaped == 'n')
                token.Text += '\n';
            else if (AtEnd() || escaped == '\n' || escaped == '\r')
                Fail(token.Line, Unterminated);
            else if (escaped > ' ' && escaped <= '~')
                Fail(token.Line,
                    std::string("unknown escape '\\") + escaped
                        + R"(' in string; only \", \\ and \n are allowed)");
            else
                Fail(token.Line, R"(unknown escape in string; only \", \\ and \n are allowed)");
            ++Pos;
        }
    }

    // One character, or a whole UTF-8 sequence so that the message shows it intact.
    TToken ReadInvalid()
    {
        const std::size_t start = Pos++;
        if (static_cast<unsigned char>(Text[start]) >= 0xC0) {
            while (!AtEnd() && (static_cast<unsigned char>(Text[Pos]) & 0xC0) == 0x80)
                ++Pos;
        }
        return { TTokenKind::Invalid, std::string(Text.substr(start, Pos - start)), Line };
    }

    std::string_view Text;
    std::size_t Pos = 0;
    int Line = 1;
};

class TParser {
public:
    explicit TParser(std::string_view text)
        : Lexer(text)
        , Current(Lexer.Next())
    {
    }

    TDescribedComponent ParseDocument()
    {
        SkipBlankLines();
        if (Current.Kind != TTokenKind::At)
            Unexpected("'@' starting the window's component");
        TDescribedComponent root = ParseComponent(1);
        SkipBlankLines();
        if (Current.Kind != TTokenKind::EndOfInput)
            Unexpected("end of input after component '" + root.Name + "'");
        return root;
    }

private:
    using TLineMap = std::map<std::string, int, std::less<>>;

    TToken Take() { return std::exchange(Current, Lexer.Next()); }

    void SkipBlankLines()
    {
        while (Current.Kind == TTokenKind::EndOfLine)
            Take();
    }

    [[noreturn]] void Unexpected(const std::string& expected) const
    {
        Fail(Current.Line, "expected " + expected + ", found " + Describe(Current));
    }

    void ExpectEndOfLine(const std::string& after)
    {
        if (Current.Kind == TTokenKind::EndOfLine)
            Take();
        else if (Current.Kind != TTokenKind::EndOfInput)
            Unexpected("end of line after " + after);
    }

    std::string TakeName(const std::string& expected)
    {
        if (Current.Kind != TTokenKind::Identifier || Current.Dotted)
            Unexpected(expected);
        return Take().Text;
    }

    // Called with Current on the '@'.
    TDescribedComponent ParseComponent(int depth)
    {
        TDescribedComponent component;
        component.Line = Take().Line;
        if (depth > MaxNesting)
            Fail(component.Line,
                "components nested too deeply (more than " + std::to_string(MaxNesting)
                    + " levels)");
        component.ClassName = TakeName("class name after '@'");
        component.Name = TakeName("component name after class name '" + component.ClassName + "'");
        const auto [first, isNew] = ComponentLines.try_emplace(component.Name, component.Line);
        if (!isNew)
            Fail(component.Line,
                "duplicate component name '" + component.Name + "' (first used on line "
                    + std::to_string(first->second) + ")");
        if (Current.Kind != TTokenKind::OpenBrace)
            Unexpected("'{' after component name '" + component.Name + "'");
        Take();
        ExpectEndOfLine("'{'");

        TLineMap propertyLines;
        for (;;) {
            SkipBlankLines();
            switch (Current.Kind) {
            case TTokenKind::CloseBrace:
                Take();
                ExpectEndOfLine("'}'");
                return component;
            case TTokenKind::At:
                component.Children.push_back(ParseComponent(depth + 1));
                break;
            case TTokenKind::Identifier: {
                TDescribedProperty property = ParseProperty();
                const auto [earlier, isNewProperty]
                    = propertyLines.try_emplace(property.Name, property.Line);
                if (!isNewProperty)
                    Fail(property.Line,
                        "duplicate property '" + property.Name + "' in component '" + component.Name
                            + "' (first given on line " + std::to_string(earlier->second) + ")");
                component.Properties.push_back(std::move(property));
                break;
            }
            case TTokenKind::EndOfInput:
                Unexpected("'}' closing component '" + component.Name + "' of line "
                    + std::to_string(component.Line));
            default:
                Unexpected("a property, a component or '}' in component '" + component.Name + "'");
            }
        }
    }

    // Called with Current on the property name.
    TDescribedProperty ParseProperty()
    {
        TDescribedProperty property;
        TToken name = Take();
        property.Name = std::move(name.Text);
        property.Line = name.Line;
        if (Current.Kind != TTokenKind::Colon)
            Unexpected("':' after property name '" + property.Name + "'");
        Take();
        property.Value = ParseValue(property.Name);
        ExpectEndOfLine("the value of property '" + property.Name + "'");
        return property;
    }

    TDescribedValue ParseValue(const std::string& propertyName)
    {
        TDescribedValue value;
        switch (Current.Kind) {
        case TTokenKind::Integer: {
            value.Kind = TDescribedValue::TKind::Integer;
            const std::string& digits = Current.Text;
            const auto result
                = std::from_chars(digits.data(), digits.data() + digits.size(), value.Integer);
            if (result.ec == std::errc::result_out_of_range)
                Fail(Current.Line, "integer " + digits + " does not fit in 64 bits");
            break;
        }
        case TTokenKind::String:
            value.Kind = TDescribedValue::TKind::String;
            value.Text = Current.Text;
            break;
        case TTokenKind::Identifier:
            if (!Current.Dotted) {
                value.Kind = TDescribedValue::TKind::Identifier;
                value.Text = Current.Text;
                break;
            }
            [[fallthrough]];
        default:
            Unexpected(
                "a value (integer, string or identifier) for property '" + propertyName + "'");
        }
        Take();
        return value;
    }

    TLexer Lexer;
    TToken Current;
    TLineMap ComponentLines; // across the whole tree: names bind to the window's fields
};

} // namespace

TDescribedComponent ParseFormDescription(std::string_view text)
{
    return TParser(text).ParseDocument();
}
