#pragma once

// The properties a class of component takes from a window description. Each
// class declares its own once, in a table beside its code, one line a property:
// the name as the description spells it, the kind of value, and the setter.
//
//     const TPropertyTable<TButton>& TButton::Properties()
//     {
//         static const auto table = TPropertyTable<TButton>("TButton", TControl::Properties())
//                                       .String("Caption", &TButton::SetCaption)
//                                       .Event("OnClick", &TButton::OnClick);
//         return table;
//     }
//
// A table names the class and the table of its base, whose properties the
// class takes too. The reader checks a value's kind before a setter sees it:
// - Integer: a number within 32 bits;
// - String: a quoted text;
// - Choice: one of the names the table lists;
// - Event: the name of a handler that the form publishes;
// - Reference: the name of another component of the description, handed over
//   once every component exists.
// A setter that cannot take a value it was given throws EPropertyValueError;
// the reader reports it at the property's line.

#include "readable.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// Thrown by a setter for a value of the right kind that it cannot take; what()
// says why, e.g. "unknown shortcut 99999999".
class EPropertyValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The root class of the program's objects: an event names its sender by it.
class TObject;

// What an event holds: a handler of the form, bound to it, called with the
// component whose event fired.
using TEventHandler = std::function<void(TObject* sender)>;

// What the reader hands a setter, by kind: the number; the text or the chosen
// name; the referenced component; the bound handler.
using TPropertyValue = std::variant<std::int32_t, const std::string*, TReadable*, TEventHandler>;

// A class's table, with the type of the class taken out: what the reader uses.
class TPropertyList {
public:
    enum class TKind { Integer, String, Choice, Event, Reference };

    struct TProperty {
        std::string Name;
        TKind Kind;
        std::vector<std::string> Choices; // for Choice
        // Empty for a property that is checked and otherwise ignored.
        std::function<void(TReadable& object, const TPropertyValue& value)> Set;
    };

    const std::string& ClassName() const { return className_; }

    // The class's own property of that name, else its base's; nullptr for none.
    const TProperty* Find(std::string_view name) const
    {
        for (const TPropertyList* list = this; list; list = list->base_) {
            for (const TProperty& property : list->properties_) {
                if (property.Name == name)
                    return &property;
            }
        }
        return nullptr;
    }

protected:
    TPropertyList(std::string className, const TPropertyList* base)
        : className_(std::move(className))
        , base_(base)
    {
    }

    std::string className_;
    const TPropertyList* base_;
    std::vector<TProperty> properties_;
};

template <class TClass> class TPropertyTable : public TPropertyList {
public:
    explicit TPropertyTable(std::string className)
        : TPropertyList(std::move(className), nullptr)
    {
    }
    TPropertyTable(std::string className, const TPropertyList& base)
        : TPropertyList(std::move(className), &base)
    {
    }

    // setter(TClass&, std::int32_t); without one, a number the description may
    // give and the class has no use for.
    template <class TSetter> TPropertyTable& Integer(std::string name, TSetter setter)
    {
        return Add<std::int32_t>(std::move(name), TKind::Integer, {}, setter);
    }
    TPropertyTable& Integer(std::string name) { return Ignored(std::move(name), TKind::Integer); }

    // setter(TClass&, const std::string&)
    template <class TSetter> TPropertyTable& String(std::string name, TSetter setter)
    {
        return Add<const std::string*>(std::move(name), TKind::String, {}, setter);
    }

    // setter(TClass&, const std::string& chosen); without one, a choice the
    // class accepts as the only way it is.
    template <class TSetter>
    TPropertyTable& Choice(
        std::string name, std::initializer_list<std::string> choices, TSetter setter)
    {
        return Add<const std::string*>(std::move(name), TKind::Choice, choices, setter);
    }
    TPropertyTable& Choice(std::string name, std::initializer_list<std::string> choices)
    {
        return Ignored(std::move(name), TKind::Choice, choices);
    }

    // The bound handler goes into the member.
    using TEventMember = TEventHandler TClass::*;
    TPropertyTable& Event(std::string name, TEventMember member)
    {
        return Add<TEventHandler>(std::move(name), TKind::Event, {},
            [member](TClass& object, const TEventHandler& handler) { object.*member = handler; });
    }

    // setter(TClass&, TReadable& referenced)
    template <class TSetter> TPropertyTable& Reference(std::string name, TSetter setter)
    {
        return Add<TReadable*>(std::move(name), TKind::Reference, {}, setter);
    }

private:
    // The setter takes the value as the variant holds it, what a pointer points to.
    template <class TValue, class TSetter>
    TPropertyTable& Add(
        std::string name, TKind kind, std::vector<std::string> choices, TSetter setter)
    {
        properties_.push_back({ std::move(name), kind, std::move(choices),
            [setter](TReadable& object, const TPropertyValue& value) {
                auto& typed = dynamic_cast<TClass&>(object);
                const TValue& given = std::get<TValue>(value);
                if constexpr (std::is_pointer_v<TValue>)
                    std::invoke(setter, typed, *given);
                else
                    std::invoke(setter, typed, given);
            } });
        return *this;
    }

    TPropertyTable& Ignored(std::string name, TKind kind, std::vector<std::string> choices = {})
    {
        properties_.push_back({ std::move(name), kind, std::move(choices), {} });
        return *this;
    }
};
