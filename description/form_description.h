#pragma once

// The window description: a small text format that says which components make up
// the window, how they nest and what their properties are. Parsing it needs
// nothing but the standard library; turning the tree into a form is the reader's
// business (form_reader.h).
//
//     # A comment runs to the end of the line.
//     @TFormTriangle FormTriangle {
//         Font.Height: -13
//         Caption: "Triangle"
//         OnPaint: FormPaint
//         @TLabel LabelA {
//             Left: 48
//         }
//     }
//
// The format is line-oriented: a component header ("@Class Name {"), a property
// ("Name: value") and a closing brace each stand on a line of their own, with
// comments and blank lines free in between. Names are identifiers
// ([A-Za-z_][A-Za-z0-9_]*); only property names may be dotted. A value is an
// integer (an optional '-' and decimal digits, within int64), a string in double
// quotes (escapes \" \\ \n; other bytes, UTF-8 included, are taken as they are) or
// an identifier. The file holds exactly one top-level component.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TDescribedValue {
    enum class TKind { Integer, String, Identifier };
    TKind Kind;
    std::int64_t Integer = 0; // when Kind == Integer
    std::string Text; // when String (unescaped) or Identifier
};

struct TDescribedProperty {
    std::string Name;
    TDescribedValue Value;
    int Line = 0;
};

struct TDescribedComponent {
    std::string ClassName;
    std::string Name;
    std::vector<TDescribedProperty> Properties; // in file order
    std::vector<TDescribedComponent> Children; // in file order
    int Line = 0;
};

// Thrown for any syntax error; what() names the line and what was expected,
// e.g. "window description, line 7: expected ':' after property name 'Left'".
class EFormDescriptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole description. Besides syntax errors it rejects a property given
// twice in one component and a component name used twice anywhere in the tree,
// since the reader binds names to fields and handlers.
TDescribedComponent ParseFormDescription(std::string_view text);
