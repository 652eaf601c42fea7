#pragma once

// Turns a window description into a live form: creates the components it lists,
// in its order, by class name; hands each its properties; binds the form's
// published fields and handlers by name. Every name is checked both ways: a
// component, class, property, value or handler that the description names and
// the program lacks, and a field or handler that the program publishes and the
// description never uses, fail the reading with a message that names it.

#include "form.h"
#include "form_description.h"
#include "notify_event.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The names a form class publishes: its component fields and its handlers.
class TPublishedTable {
public:
    using TFieldBinder = std::function<bool(TForm&, TComponent&)>;
    using THandlerBinder = std::function<TNotifyEvent(TForm&)>;

    explicit TPublishedTable(std::string className)
        : className_(std::move(className))
    {
    }

    template <class TFormClass, class TFieldClass>
    TPublishedTable& Field(std::string name, TFieldClass* TFormClass::*field)
    {
        fields_.emplace_back(std::move(name), [field](TForm& form, TComponent& component) {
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
        handlers_.emplace_back(std::move(name), [handler](TForm& form) -> TNotifyEvent {
            auto* typed = dynamic_cast<TFormClass*>(&form);
            if (!typed)
                return nullptr;
            return [typed, handler](TObject* sender) { (typed->*handler)(sender); };
        });
        return *this;
    }

    // The form class that publishes the names; the reader checks the form it
    // fills is one.
    const std::string& ClassName() const { return className_; }
    const std::vector<std::pair<std::string, TFieldBinder>>& Fields() const { return fields_; }
    const std::vector<std::pair<std::string, THandlerBinder>>& Handlers() const
    {
        return handlers_;
    }

private:
    std::string className_;
    std::vector<std::pair<std::string, TFieldBinder>> fields_;
    std::vector<std::pair<std::string, THandlerBinder>> handlers_;
};

class TFormReader {
public:
    TFormReader(TForm& form, const TPublishedTable& published);

    // Throws EFormDescriptionError.
    void Read(const TDescribedComponent& root);

    [[noreturn]] void Fail(int line, const std::string& problem) const;

    // A property's value, checked for its kind.
    std::int32_t Integer(const TDescribedProperty& property) const;
    const std::string& String(const TDescribedProperty& property) const;
    const std::string& Identifier(const TDescribedProperty& property) const;
    // One of the identifiers the property allows.
    void Expect(
        const TDescribedProperty& property, std::initializer_list<std::string_view> allowed) const;
    // The published handler that the property names.
    TNotifyEvent Handler(const TDescribedProperty& property);
    // The component that the property names, handed over once every component exists.
    void Reference(const TDescribedProperty& property, std::function<void(TComponent&)> assign);

    TForm& Form() const { return form_; }

private:
    void ReadComponent(const TDescribedComponent& described, TComponent& parent);
    void ReadProperties(const TDescribedComponent& described, TComponent& component);
    void BindField(const TDescribedComponent& described, TComponent& component);

    TForm& form_;
    const TPublishedTable& published_;
    std::set<std::string> boundFields_;
    std::set<std::string> boundHandlers_;
    std::vector<std::pair<std::string, TComponent*>> created_;
    struct TPendingReference {
        TDescribedProperty property;
        std::function<void(TComponent&)> assign;
    };
    std::vector<TPendingReference> references_;
};
