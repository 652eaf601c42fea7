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

struct TToken {
    enum class TKind {
        End,
        EndOfLine,
        Symbol, // '@', '{', '}' or ':', in Text
        Word, // an identifier, Dotted if it has '.' in it
        Integer,
        String, // Text unescaped
        Invalid, // anything else, kept so that the parser can say what it expected instead
    };
    TKind Kind = TKind::End;
    std::string Text;
    int Line = 0;
    bool Dotted = false;

    bool Is(char symbol) const { return Kind == TKind::Symbol && Text[0] == symbol; }

    std::string Describe() const
    {
        switch (Kind) {
        case TKind::End:
            return "end of input";
        case TKind::EndOfLine:
            return "end of line";
        case TKind::String:
            return "a string";
        default:
            break;
        }
        const auto byte = static_cast<unsigned char>(Text[0]);
        if (Text.size() == 1 && (byte < 0x20 || byte >= 0x7F)) {
            // Control characters and stray UTF-8 bytes would garble the message.
            constexpr const char* Hex = "0123456789ABCDEF";
            return std::string("byte 0x") + Hex[byte >> 4] + Hex[byte & 0xF];
        }
        return "'" + Text + "'";
    }
};

using TKind = TToken::TKind;

// Reads one token at a time, so that the first error in the file is the one
// reported, whether the lexer or the parser finds it.
class TLexer {
public:
    explicit TLexer(std::string_view text)
        : text_(text)
    {
    }

    TToken Next()
    {
        // A lone '\r' counts as space, which makes CRLF files read like LF ones.
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')
            ++pos_;
        if (Peek() == '#') {
            while (!AtEnd() && Peek() != '\n')
                ++pos_;
        }
        if (AtEnd()) {
            // After a final newline, "the end" is on the last line, not one past it.
            const bool afterNewline = pos_ > 0 && text_[pos_ - 1] == '\n';
            return { TKind::End, {}, afterNewline ? line_ - 1 : line_ };
        }
        const std::size_t start = pos_;
        const char c = text_[pos_++];
        if (c == '\n')
            return { TKind::EndOfLine, {}, line_++ };
        if (c == '"')
            return ReadString();
        if (c == '@' || c == '{' || c == '}' || c == ':')
            return { TKind::Symbol, std::string(1, c), line_ };
        if (IsWordChar(c) || (c == '-' && IsDigit(Peek())))
            return ReadWord(start);
        // A whole UTF-8 sequence, so that the message shows it intact.
        if (static_cast<unsigned char>(c) >= 0xC0) {
            while (!AtEnd() && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80)
                ++pos_;
        }
        return { TKind::Invalid, Since(start), line_ };
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    // '\0' past the end.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    std::string Since(std::size_t start) const
    {
        return std::string(text_.substr(start, pos_ - start));
    }
    void SkipWordChars()
    {
        while (!AtEnd() && IsWordChar(text_[pos_]))
            ++pos_;
    }

    // A maximal run of word characters (with dots after an identifier), so that
    // "12px" or "1Label" is one bad token rather than two good ones.
    TToken ReadWord(std::size_t start)
    {
        TToken token { TKind::Word, {}, line_ };
        bool valid = true;
        if (IsLetter(text_[start])) {
            SkipWordChars();
            while (Peek() == '.') {
                ++pos_;
                token.Dotted = true;
                valid = valid && IsLetter(Peek());
                SkipWordChars();
            }
        } else {
            SkipWordChars();
            token.Kind = TKind::Integer;
            for (std::size_t i = text_[start] == '-' ? start + 1 : start; i < pos_; ++i)
                valid = valid && IsDigit(text_[i]);
        }
        token.Text = Since(start);
        if (!valid)
            token.Kind = TKind::Invalid;
        return token;
    }

    // Called past the opening '"'.
    TToken ReadString()
    {
        constexpr const char* Unterminated
            = "unterminated string; a string must end with '\"' on the line it starts";
        TToken token { TKind::String, {}, line_ };
        for (;;) {
            if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                Fail(token.Line, Unterminated);
            const char c = text_[pos_++];
            if (c == '"')
                return token;
            if (c != '\\') {
                token.Text += c;
                continue;
            }
            const char escaped = Peek();
            if (escaped == '"' || escaped == '\\' || escaped == 'n')
                token.Text += escaped == 'n' ? '\n' : escaped;
            else if (AtEnd() || escaped == '\n' || escaped == '\r')
                Fail(token.Line, Unterminated);
            else
                Fail(token.Line,
                    "unknown escape "
                        + (escaped > ' ' && escaped <= '~' ? std::string("'\\") + escaped + "' "
                                                           : std::string())
                        + R"(in string; only \", \\ and \n are allowed)");
            ++pos_;
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class TParser {
public:
    explicit TParser(std::string_view text)
        : lexer_(text)
        , current_(lexer_.Next())
    {
    }

    TDescribedComponent ParseDocument()
    {
        SkipBlankLines();
        if (!current_.Is('@'))
            Unexpected("'@' starting the window's component");
        TDescribedComponent root = ParseComponent(1);
        SkipBlankLines();
        if (current_.Kind != TKind::End)
            Unexpected("end of input after component '" + root.Name + "'");
        return root;
    }

private:
    using TLineMap = std::map<std::string, int, std::less<>>;

    TToken Take() { return std::exchange(current_, lexer_.Next()); }

    void SkipBlankLines()
    {
        while (current_.Kind == TKind::EndOfLine)
            Take();
    }

    [[noreturn]] void Unexpected(const std::string& expected) const
    {
        Fail(current_.Line, "expected " + expected + ", found " + current_.Describe());
    }

    void ExpectEndOfLine(const std::string& after)
    {
        if (current_.Kind == TKind::EndOfLine)
            Take();
        else if (current_.Kind != TKind::End)
            Unexpected("end of line after " + after);
    }

    std::string TakeName(const std::string& expected)
    {
        if (current_.Kind != TKind::Word || current_.Dotted)
            Unexpected(expected);
        return Take().Text;
    }

    // Records that `name` is given on `line`; the line it was given on before, 0 for none.
    static int GivenBefore(TLineMap& lines, const std::string& name, int line)
    {
        const auto [first, isNew] = lines.try_emplace(name, line);
        return isNew ? 0 : first->second;
    }

    // Called with current_ on the '@'.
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
        // Across the whole tree: names bind to the window's fields.
        if (const int first = GivenBefore(componentLines_, component.Name, component.Line))
            Fail(component.Line,
                "duplicate component name '" + component.Name + "' (first used on line "
                    + std::to_string(first) + ")");
        if (!current_.Is('{'))
            Unexpected("'{' after component name '" + component.Name + "'");
        Take();
        ExpectEndOfLine("'{'");

        TLineMap propertyLines;
        for (;;) {
            SkipBlankLines();
            if (current_.Is('}')) {
                Take();
                ExpectEndOfLine("'}'");
                return component;
            }
            if (current_.Is('@')) {
                component.Children.push_back(ParseComponent(depth + 1));
            } else if (current_.Kind == TKind::Word) {
                TDescribedProperty property = ParseProperty();
                if (const int first = GivenBefore(propertyLines, property.Name, property.Line))
                    Fail(property.Line,
                        "duplicate property '" + property.Name + "' in component '" + component.Name
                            + "' (first given on line " + std::to_string(first) + ")");
                component.Properties.push_back(std::move(property));
            } else if (current_.Kind == TKind::End) {
                Unexpected("'}' closing component '" + component.Name + "' of line "
                    + std::to_string(component.Line));
            } else {
                Unexpected("a property, a component or '}' in component '" + component.Name + "'");
            }
        }
    }

    // Called with current_ on the property name.
    TDescribedProperty ParseProperty()
    {
        TDescribedProperty property;
        property.Line = current_.Line;
        property.Name = Take().Text;
        if (!current_.Is(':'))
            Unexpected("':' after property name '" + property.Name + "'");
        Take();
        TDescribedValue& value = property.Value;
        if (current_.Kind == TKind::Integer) {
            value.Kind = TDescribedValue::TKind::Integer;
            const std::string& digits = current_.Text;
            const auto result
                = std::from_chars(digits.data(), digits.data() + digits.size(), value.Integer);
            if (result.ec == std::errc::result_out_of_range)
                Fail(current_.Line, "integer " + digits + " does not fit in 64 bits");
        } else if (current_.Kind == TKind::String) {
            value.Kind = TDescribedValue::TKind::String;
        } else if (current_.Kind == TKind::Word && !current_.Dotted) {
            value.Kind = TDescribedValue::TKind::Identifier;
        } else {
            Unexpected(
                "a value (integer, string or identifier) for property '" + property.Name + "'");
        }
        if (value.Kind != TDescribedValue::TKind::Integer)
            value.Text = std::move(current_.Text);
        Take();
        ExpectEndOfLine("the value of property '" + property.Name + "'");
        return property;
    }

    TLexer lexer_;
    TToken current_;
    TLineMap componentLines_;
};

} // namespace

TDescribedComponent ParseFormDescription(std::string_view text)
{
    return TParser(text).ParseDocument();
}
