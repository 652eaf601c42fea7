/*
 * Checks ParseFormDescription from both sides: texts that must parse into a known tree, and texts
 * that must be refused with a known message. For accepted texts the resulting tree is compared
 * through ExpectHeader and ExpectProperties, line numbers included, or walked down to count its
 * levels. Refused texts must throw EFormDescriptionError; two tests compare a whole message, and a
 * parameterised test runs the table of malformed texts and compares the line prefix and a telling
 * piece of the reason. The tests share constant input and no mutable state, so their order does
 * not matter.
 */
#include "form_description.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TKind = TDescribedValue::TKind;

// One row of an expected property list. Integer counts when Kind is TKind::Integer, Text
// otherwise; the field that does not apply is filled with 0 or {} and is not compared.
struct TExpectedProperty {
    std::string_view Name;
    TKind Kind;
    std::int64_t Integer; // for Integer
    std::string_view Text; // for String and Identifier
    int Line;
};

// Compares by position, so the expected list must follow the order in the file.
void ExpectProperties(
    const TDescribedComponent& component, const std::vector<TExpectedProperty>& expected)
{
    // The trace lives until the function ends, so a failure below names its component; the one
    // inside the loop adds the property.
    SCOPED_TRACE("component " + component.Name);
    // A different count must stop here, as the loop indexes component.Properties by the expected
    // list's length and would run past a shorter one. ASSERT_EQ returns from this helper, not from
    // the calling test.
    ASSERT_EQ(component.Properties.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TDescribedProperty& actual = component.Properties[i];
        const TExpectedProperty& wanted = expected[i];
        SCOPED_TRACE("property " + std::string(wanted.Name));
        EXPECT_EQ(actual.Name, wanted.Name);
        EXPECT_EQ(actual.Line, wanted.Line);
        EXPECT_EQ(actual.Value.Kind, wanted.Kind);
        // Compares the member that fits the expected kind. If the kinds differ, that has been
        // reported just above, and this check may add a second failure.
        if (wanted.Kind == TKind::Integer)
            EXPECT_EQ(actual.Value.Integer, wanted.Integer);
        else
            EXPECT_EQ(actual.Value.Text, wanted.Text);
    }
}

// These checks do not stop a test on a mismatch. A caller that goes on to index Children therefore
// asserts the size itself first, although the count is compared here too.
void ExpectHeader(const TDescribedComponent& component, std::string_view className,
    std::string_view name, int line, std::size_t childCount)
{
    EXPECT_EQ(component.ClassName, className);
    EXPECT_EQ(component.Name, name);
    EXPECT_EQ(component.Line, line);
    EXPECT_EQ(component.Children.size(), childCount) << "children of " << name;
}

// Line numbers are part of what is checked, so the text starts on line 1 right
// after the opening delimiter.
constexpr std::string_view FullDescription
    = R"desc(# The window, with a comment first and a blank line after it.

@TFormTriangle FormTriangle { # a comment after the header
    Left: 322
    Font.Height: -13
    Font.Style: fsBold
    Caption: "Tri \"q\" \\ \n# not a comment } { @ café – ✓"
    OnPaint: FormPaint
    Menu: MainMenu1   # a comment after a value
	Tabbed	:	-0
    Largest: 9223372036854775807
    Smallest: -9223372036854775808
    Padded: 007
    Empty: ""
    Spaced: "  two  spaces  "

    @TLabel LabelA {
        Left: 48
        Caption: "A"
    }
    @TMainMenu MainMenu1 {
        @TMenuItem Edit1 {
            Caption: "&Edit"
            @TMenuItem Copy1 {
                ShortCut: 16466
                OnClick: ClipResult
            }
        }
    }
    @TButton ButtonClear {
    }
}
# a comment on the last line, without a newline)desc";

TEST(FormDescription, ParsesTreeWithEveryKindOfValueInFileOrder)
{
    const TDescribedComponent form = ParseFormDescription(FullDescription);

    ExpectHeader(form, "TFormTriangle", "FormTriangle", 3, 3);
    // Number edge cases: -0 reads as 0, 007 as decimal 7, and the two ends of int64 are still
    // accepted. The non-ASCII characters are spelled as UTF-8 bytes, é being C3 A9, so the value
    // is compared byte for byte.
    ExpectProperties(form,
        {
            { "Left", TKind::Integer, 322, {}, 4 },
            { "Font.Height", TKind::Integer, -13, {}, 5 },
            { "Font.Style", TKind::Identifier, 0, "fsBold", 6 },
            { "Caption", TKind::String, 0,
                "Tri \"q\" \\ \n# not a comment } { @ caf\xC3\xA9 \xE2\x80\x93 \xE2\x9C\x93", 7 },
            { "OnPaint", TKind::Identifier, 0, "FormPaint", 8 },
            { "Menu", TKind::Identifier, 0, "MainMenu1", 9 },
            { "Tabbed", TKind::Integer, 0, {}, 10 },
            { "Largest", TKind::Integer, INT64_MAX, {}, 11 },
            { "Smallest", TKind::Integer, INT64_MIN, {}, 12 },
            { "Padded", TKind::Integer, 7, {}, 13 },
            { "Empty", TKind::String, 0, "", 14 },
            { "Spaced", TKind::String, 0, "  two  spaces  ", 15 },
        });

    // An ASSERT, as the code below indexes Children up to 2. The references taken into it stay
    // valid because form is const and keeps its children in place.
    ASSERT_EQ(form.Children.size(), 3u);
    const TDescribedComponent& labelA = form.Children[0];
    ExpectHeader(labelA, "TLabel", "LabelA", 17, 0);
    // The same property names as the form's: names are unique per component only.
    ExpectProperties(labelA,
        {
            { "Left", TKind::Integer, 48, {}, 18 },
            { "Caption", TKind::String, 0, "A", 19 },
        });

    const TDescribedComponent& menu = form.Children[1];
    ExpectHeader(menu, "TMainMenu", "MainMenu1", 21, 1);
    // The empty list checks that the Caption of Edit1 did not end up on the menu around it.
    ExpectProperties(menu, {});
    ASSERT_EQ(menu.Children.size(), 1u);
    const TDescribedComponent& edit = menu.Children[0];
    ExpectHeader(edit, "TMenuItem", "Edit1", 22, 1);
    ExpectProperties(edit, { { "Caption", TKind::String, 0, "&Edit", 23 } });
    ASSERT_EQ(edit.Children.size(), 1u);
    const TDescribedComponent& copy = edit.Children[0];
    ExpectHeader(copy, "TMenuItem", "Copy1", 24, 0);
    ExpectProperties(copy,
        {
            { "ShortCut", TKind::Integer, 16466, {}, 25 },
            { "OnClick", TKind::Identifier, 0, "ClipResult", 26 },
        });

    // Opened and closed with nothing between: the component must still be there, with both of its
    // lists empty.
    const TDescribedComponent& clear = form.Children[2];
    ExpectHeader(clear, "TButton", "ButtonClear", 30, 0);
    ExpectProperties(clear, {});
}

TEST(FormDescription, ReadsCrlfLineEndsLikeLf)
{
    const TDescribedComponent form = ParseFormDescription("# first\r\n"
                                                          "@TForm F {\r\n"
                                                          "\r\n"
                                                          "    Caption: \"x\"\r\n"
                                                          "    @TLabel L {\r\n"
                                                          "        Left: -5\r\n"
                                                          "    }\r\n"
                                                          "}\r\n");
    ExpectHeader(form, "TForm", "F", 2, 1);
    ExpectProperties(form, { { "Caption", TKind::String, 0, "x", 4 } });
    ASSERT_EQ(form.Children.size(), 1u);
    ExpectHeader(form.Children[0], "TLabel", "L", 5, 0);
    ExpectProperties(form.Children[0], { { "Left", TKind::Integer, -5, {}, 6 } });
}

TEST(FormDescription, AcceptsEmptyComponentAtEndOfInput)
{
    // The last character is the closing brace, with no newline after it. The name also shows that
    // an underscore may come first and a digit later.
    const TDescribedComponent form = ParseFormDescription("@TForm _F_1 {\n}");
    ExpectHeader(form, "TForm", "_F_1", 1, 0);
    ExpectProperties(form, {});
}

// Builds components nested `depth` deep, one header per line from line 1.
std::string Nested(int depth)
{
    std::string text;
    for (int i = 1; i <= depth; ++i)
        text += "@TPanel P" + std::to_string(i) + " {\n";
    for (int i = 1; i <= depth; ++i)
        text += "}\n";
    return text;
}

// Both sides of the limit are tried, so moving it by one in either direction fails here.
TEST(FormDescription, LimitsNestingDepth)
{
    TDescribedComponent component = ParseFormDescription(Nested(64));
    int depth = 1;
    // Goes down one level per turn, starting at 1 for the root. The inner ASSERT makes sure the
    // chain has no side branches, and the name P64 at the end shows that the innermost component
    // was reached.
    while (!component.Children.empty()) {
        ASSERT_EQ(component.Children.size(), 1u);
        // The child lives inside component's own Children, so it is moved to a local first.
        // Assigning it to component directly would replace the vector that holds the source while
        // it is being moved from.
        TDescribedComponent child = std::move(component.Children[0]);
        component = std::move(child);
        ++depth;
    }
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(component.Name, "P64");

    try {
        ParseFormDescription(Nested(65));
        // Reached when nothing was thrown. FAIL records the failure and returns, without going
        // through the catch below.
        FAIL() << "65 levels were accepted";
    } catch (const EFormDescriptionError& error) {
        EXPECT_STREQ(error.what(),
            "window description, line 65: components nested too deeply (more than 64 levels)");
    }
}

// Compares the message from the first to the last character, which the table of malformed texts
// does not do: the line, what was expected, the property's name and the text found instead.
TEST(FormDescription, ErrorMessageNamesLineExpectationAndFinding)
{
    try {
        ParseFormDescription("@TForm F {\n    Left 48\n}\n");
        FAIL() << "a missing ':' was accepted";
    } catch (const EFormDescriptionError& error) {
        EXPECT_STREQ(error.what(),
            "window description, line 2: expected ':' after property name 'Left', found '48'");
    }
}

// One text that must be refused. Text is a view and does not own its characters, so it must point
// at storage that outlives the tests, as string literals do. Line is where the parser must place
// the error, counted from 1.
struct TMalformedCase {
    const char* Name;
    std::string_view Text;
    int Line;
    std::string_view Word; // a piece of the message that shows the reason was understood
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name;
// without it, the output would fall back to the bytes of the struct.
void PrintTo(const TMalformedCase& malformed, std::ostream* out) { *out << malformed.Name; }

class FormDescriptionError : public testing::TestWithParam<TMalformedCase> { };

TEST_P(FormDescriptionError, ReportsLineAndReason)
{
    const TMalformedCase& malformed = GetParam();
    try {
        ParseFormDescription(malformed.Text);
        FAIL() << "accepted";
    } catch (const EFormDescriptionError& error) {
        const std::string message = error.what();
        const std::string prefix
            = "window description, line " + std::to_string(malformed.Line) + ": ";
        // substr takes what there is if the message is shorter than the prefix, so a short message
        // fails the comparison instead of throwing.
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        // The piece may stand anywhere in the message, so the wording around it can change without
        // touching the table.
        EXPECT_NE(message.find(malformed.Word), std::string::npos) << message;
    }
}

using namespace std::string_view_literals;

// An error at the end of input belongs to the last line with text, not to the empty one after the
// final newline: OnlyCommentsAndBlankLines reports 3. NulCharacter needs the sv suffix, as a view
// made from a plain literal would end at the \0. In NonAsciiOutsideString the literal is split
// before the A, which would otherwise be read as a further digit of the \xAB escape. The duplicate
// cases show that property names are unique within a component and component names across the
// whole tree.
const TMalformedCase MalformedCases[] = {
    // Nothing to parse.
    { "EmptyInput", "", 1, "found end of input" },
    { "OnlyCommentsAndBlankLines", "# nothing\n\n# here\n", 3, "found end of input" },

    // Strings.
    { "UnterminatedString", "@TForm F {\n    Caption: \"abc\n}\n", 2, "unterminated" },
    { "UnterminatedStringAtEndOfInput", "@TForm F {\n    Caption: \"abc", 2, "unterminated" },
    { "UnterminatedStringBeforeCrlf", "@TForm F {\r\n    Caption: \"abc\r\n}\r\n", 2,
        "unterminated" },
    { "EscapedNewlineIsNoContinuation", "@TForm F {\n    Caption: \"abc\\\ndef\"\n}\n", 2,
        "unterminated" },
    { "UnknownEscape", "@TForm F {\n    Caption: \"a\\tb\"\n}\n", 2, "unknown escape '\\t'" },
    { "UnicodeEscapeIsUnknown", "@TForm F {\n\n    Caption: \"\\u00e9\"\n}\n", 3, "escape" },

    // Braces.
    { "MissingClosingBrace", "@TForm F {\n    @TLabel L {\n        Left: 1\n    }\n", 4,
        "'}' closing component 'F'" },
    { "MissingInnerClosingBrace", "@TForm F {\n    @TLabel L {\n        Left: 1\n", 3,
        "'}' closing component 'L'" },
    { "MissingOpeningBrace", "@TForm F\n    Left: 1\n}\n", 1, "'{'" },
    { "StrayClosingBraceFirst", "}\n@TForm F {\n}\n", 1, "'@'" },
    { "ExtraClosingBrace", "@TForm F {\n}\n}\n", 3, "end of input" },

    // Properties.
    { "MissingColon", "@TForm F {\n    Left 48\n}\n", 2, "':'" },
    { "ColonOnNextLine", "@TForm F {\n    Left\n    : 48\n}\n", 2, "':'" },
    { "MissingValue", "@TForm F {\n    Left:\n    Top: 1\n}\n", 2, "value" },
    { "LoneMinus", "@TForm F {\n    Left: -\n}\n", 2, "value" },
    { "SpaceAfterMinus", "@TForm F {\n    Left: - 5\n}\n", 2, "value" },
    { "PlusSign", "@TForm F {\n    Left: +5\n}\n", 2, "value" },
    { "NumberWithUnit", "@TForm F {\n    Left: 12px\n}\n", 2, "'12px'" },
    { "DottedIdentifierValue", "@TForm F {\n    Menu: Main.Menu1\n}\n", 2, "value" },
    { "TwoValues", "@TForm F {\n    Left: 48 49\n}\n", 2, "end of line" },
    { "StrayCharacterInValue", "@TForm F {\n    Left: 4$8\n}\n", 2, "'$'" },
    { "DecimalFraction", "@TForm F {\n    Left: 4.5\n}\n", 2, "'.'" },
    { "ValueAndClosingBraceOnOneLine", "@TForm F {\n    Left: 1 }\n", 2, "end of line" },
    { "PropertyOnHeaderLine", "@TForm F { Left: 1\n}\n", 1, "end of line" },
    { "PropertyOutsideComponent", "Left: 1\n@TForm F {\n}\n", 1, "'@'" },

    // Names.
    { "ComponentNameStartsWithDigit", "@TForm 1Form {\n}\n", 1, "component name" },
    { "DottedComponentName", "@TForm Form.A {\n}\n", 1, "component name" },
    { "DottedClassName", "@TForm.X F {\n}\n", 1, "class name" },
    { "MissingClassName", "@ F {\n}\n", 1, "component name" },
    { "MissingBothNames", "@ {\n}\n", 1, "class name" },
    { "HeaderSplitOverLines", "@TForm\nF {\n}\n", 1, "component name" },
    { "ClassNameWithHyphen", "@T-Form F {\n}\n", 1, "component name" },
    { "PropertyNameStartsWithDigit", "@TForm F {\n    1Left: 3\n}\n", 2, "'1Left'" },
    { "PropertyNameEndsWithDot", "@TForm F {\n    Font.: 3\n}\n", 2, "'Font.'" },
    { "PropertyNameWithDoubleDot", "@TForm F {\n    Font..Name: 3\n}\n", 2, "'Font..Name'" },
    { "NonAsciiOutsideString",
        "@TForm F {\n    Caption: \xC2\xAB"
        "A\xC2\xBB\n}\n",
        2, "'\xC2\xAB'" },
    { "ControlCharacter", "@TForm F {\n    Left: \x01\n}\n", 2, "byte 0x01" },
    { "NulCharacter", "@TForm F {\n    Left: \0\n}\n"sv, 2, "byte 0x00" },

    // Trailing junk.
    { "JunkAfterTopLevel", "@TForm F {\n}\n\nxyz\n", 4, "end of input after component 'F'" },
    { "SecondTopLevelComponent", "@TForm F {\n}\n@TForm G {\n}\n", 3, "end of input" },
    { "JunkAfterClosingBrace", "@TForm F {\n} x\n", 2, "end of line" },

    // Integers outside int64.
    { "IntegerOverflow", "@TForm F {\n    Left: 9223372036854775808\n}\n", 2, "64 bits" },
    { "NegativeIntegerOverflow", "@TForm F {\n    Left: -9223372036854775809\n}\n", 2, "64 bits" },
    { "VeryLongInteger", "@TForm F {\n    Left: 123456789012345678901234567890\n}\n", 2,
        "64 bits" },

    // Names bind to fields and handlers, so they must be unique.
    { "DuplicateProperty", "@TForm F {\n    Left: 1\n    Top: 2\n    Left: 3\n}\n", 4,
        "duplicate property 'Left'" },
    { "DuplicatePropertyOfOtherKind", "@TForm F {\n    Left: 1\n    Left: \"1\"\n}\n", 3,
        "duplicate property 'Left'" },
    { "DuplicateDottedProperty", "@TForm F {\n    Font.Name: \"a\"\n    Font.Name: \"b\"\n}\n", 3,
        "first given on line 2" },
    { "DuplicateSiblingComponent", "@TForm F {\n    @TLabel A {\n    }\n    @TEdit A {\n    }\n}\n",
        4, "duplicate component name 'A'" },
    { "DuplicateComponentInOtherBranch",
        "@TForm F {\n    @TPanel P {\n        @TLabel A {\n        }\n    }\n"
        "    @TPanel Q {\n        @TLabel A {\n        }\n    }\n}\n",
        7, "first used on line 3" },
    { "ChildNamedLikeTheForm", "@TForm F {\n    @TLabel F {\n    }\n}\n", 2,
        "duplicate component name 'F'" },

    // The first problem in the file is the one reported, whoever finds it.
    { "SyntaxErrorBeforeBadString", "@TForm F {\n    Left 1\n    Caption: \"abc\n}\n", 2, "':'" },
    { "BadStringBeforeSyntaxError", "@TForm F {\n    Caption: \"abc\n    Left 1\n}\n", 2,
        "unterminated" },
};

// Makes one test per row, so a failing text does not hide the others.
INSTANTIATE_TEST_SUITE_P(Malformed, FormDescriptionError, testing::ValuesIn(MalformedCases),
    [](const testing::TestParamInfo<TMalformedCase>& param) {
        // The row's name becomes the end of the test's name, so it must be unique in the table and
        // made of letters, digits and underscores, which is what GoogleTest accepts.
        return std::string(param.param.Name);
    });

} // namespace
