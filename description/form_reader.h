#pragma once

// Turns a window description into a live form: creates the components it lists,
// in its order, by class name; hands each its properties through its class's
// property table; binds the form's published fields and handlers by name. Every
// name is checked both ways: a component, class, property, value or handler
// that the description names and the program lacks, and a field or handler that
// the program publishes and the description never uses, fail the reading with a
// message that names it.

#include "form_description.h"
#include "property_table.h"
#include "readable.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A class of component that a description may create: its property table and
// how to make one on a form.
struct TComponentClass {
    const TPropertyList* Properties;
    TReadable& (*Create)(TReadable& form);
};

// The names a form class publishes: its component fields and its handlers. The
// classes of its fields are the classes its description may create, so the
// table of classes lives with the form and no list of every control exists.
class TPublishedTable {
public:
    // A form's field that holds a component of the description.
    template <class TFormClass, class TFieldClass> using TFieldPointer = TFieldClass* TFormClass::*;
    // Stores the component in the form's field; false when either is not of the
    // field's classes.
    using TFieldBinder = std::function<bool(TReadable& form, TReadable& component)>;
    // The handler bound to the form, which the reader has checked is of the class.
    using THandlerBinder = std::function<TEventHandler(TReadable& form)>;

    explicit TPublishedTable(std::string className)
        : className_(std::move(className))
    {
    }

    // A field's class declares its own property table; one inherited from its
    // base would create the base.
    template <class TFormClass, class TFieldClass>
    TPublishedTable& Field(std::string name, TFieldPointer<TFormClass, TFieldClass> field)
    {
        static_assert(
            std::is_same_v<decltype(TFieldClass::Properties()), const TPropertyTable<TFieldClass>&>,
            "a published component class declares its own property table");
        KnowForm<TFormClass>();
        if (!FindClass(TFieldClass::Properties().ClassName())) {
            classes_.push_back({ &TFieldClass::Properties(), [](TReadable& form) -> TReadable& {
                                    // The component's owner is the form, which destroys it.
                                    return *new TFieldClass(&dynamic_cast<TFormClass&>(form));
                                } });
        }
        fields_.emplace_back(std::move(name), [field](TReadable& form, TReadable& component) {
            auto* owner = dynamic_cast<TFormClass*>(&form);
            auto* typed = dynamic_cast<TFieldClass*>(&component);
            if (owner && typed)
                owner->*field = typed;
            return owner && typed;
        });
        return *this;
    }

    template <class TFormClass>
    TPublishedTable& Handler(std::string name, void (TFormClass::*handler)(TObject*))
    {
        KnowForm<TFormClass>();
        handlers_.emplace_back(std::move(name), [handler](TReadable& form) -> TEventHandler {
            auto* typed = &dynamic_cast<TFormClass&>(form);
            return [typed, handler](TObject* sender) { (typed->*handler)(sender); };
        });
        return *this;
    }

    // The form class that publishes the names; the reader checks the form it
    // fills is one.
    const std::string& ClassName() const { return className_; }
    bool IsOfClass(TReadable& form) const { return !isOfClass_ || isOfClass_(form); }
    const std::vector<std::pair<std::string, TFieldBinder>>& Fields() const { return fields_; }
    const std::vector<std::pair<std::string, THandlerBinder>>& Handlers() const
    {
        return handlers_;
    }
    // The class of that name among the fields' classes; nullptr for none.
    const TComponentClass* FindClass(std::string_view name) const;

private:
    template <class TFormClass> void KnowForm()
    {
        if (!isOfClass_)
            isOfClass_
                = [](TReadable& form) { return dynamic_cast<TFormClass*>(&form) != nullptr; };
    }

    std::string className_;
    bool (*isOfClass_)(TReadable& form) = nullptr;
    std::vector<TComponentClass> classes_;
    std::vector<std::pair<std::string, TFieldBinder>> fields_;
    std::vector<std::pair<std::string, THandlerBinder>> handlers_;
};

class TFormReader {
public:
    // `properties` is the form's own table.
    TFormReader(TReadable& form, const TPropertyList& properties, const TPublishedTable& published);

    // Throws EFormDescriptionError.
    void Read(const TDescribedComponent& root);

private:
    [[noreturn]] void Fail(int line, const std::string& problem) const;
    void ReadComponent(const TDescribedComponent& described, TReadable& parent);
    void ReadProperties(
        const TDescribedComponent& described, TReadable& object, const TPropertyList& properties);
    void Set(TReadable& object, const TPropertyList::TProperty& property,
        const TDescribedProperty& described, const TPropertyValue& value) const;
    // The published handler that the property names, bound to the form.
    TEventHandler Handler(const TDescribedProperty& property);

    TReadable& form_;
    const TPropertyList& properties_;
    const TPublishedTable& published_;
    std::set<std::string, std::less<>> boundFields_;
    std::set<std::string, std::less<>> boundHandlers_;
    std::vector<TReadable*> created_;
    struct TPendingReference {
        TReadable* object;
        const TPropertyList::TProperty* property;
        const TDescribedProperty* described;
    };
    std::vector<TPendingReference> references_;
};
