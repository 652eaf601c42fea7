/*
 * Walks a parsed description depth first and fills the live form from it. Read handles the root's
 * properties, then ReadComponent creates, places, fills and binds each component before its
 * children. References wait in a list until the whole tree exists, and the checks for unused
 * fields and handlers come last. The lists and sets of what was created and bound are never
 * cleared, so a reader serves one Read. A mismatch leaves through Fail as an exception, and what
 * was already created or set is not undone.
 */
#include "form_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using TValueKind = TDescribedValue::TKind;

// The kind of value a description gives a property of this kind.
TValueKind GivenAs(TPropertyList::TKind kind)
{
    switch (kind) {
    case TPropertyList::TKind::Integer:
        return TValueKind::Integer;
    case TPropertyList::TKind::String:
        return TValueKind::String;
    // Choice, Event and Reference are all written as bare names; a kind added later would also
    // land here.
    default:
        return TValueKind::Identifier;
    }
}

const char* KindName(TValueKind kind)
{
    switch (kind) {
    case TValueKind::Integer:
        return "a number";
    case TValueKind::String:
        return "a quoted text";
    case TValueKind::Identifier:
        break;
    }
    return "a name";
}

// The entry of that name in a list of (name, what) pairs.
template <class TEntries> auto FindNamed(const TEntries& entries, std::string_view name)
{
    // Gives the first match or the list's own end iterator, so callers must compare with end() of
    // the same list.
    return std::find_if(
        entries.begin(), entries.end(), [name](const auto& entry) { return entry.first == name; });
}

} // namespace

const TComponentClass* TPublishedTable::FindClass(std::string_view name) const
{
    const auto found = std::find_if(classes_.begin(), classes_.end(),
        [name](const TComponentClass& c) { return c.Properties->ClassName() == name; });
    // The pointer leads into classes_, so a later Field call that adds a class may invalidate it.
    return found == classes_.end() ? nullptr : &*found;
}

TFormReader::TFormReader(
    TReadable& form, const TPropertyList& properties, const TPublishedTable& published)
    : form_(form)
    , properties_(properties)
    , published_(published)
{
}

void TFormReader::Fail(int line, const std::string& problem) const
{
    std::string where = "window description " + published_.ClassName();
    if (line > 0)
        where += ", line " + std::to_string(line);
    throw EFormDescriptionError(where + ": " + problem);
}

void TFormReader::Read(const TDescribedComponent& root)
{
    if (root.ClassName != published_.ClassName())
        Fail(root.Line, "describes a " + root.ClassName + ", not a " + published_.ClassName());
    // The table's fields and handlers belong to its class; a form of another
    // class cannot take them.
    if (!published_.IsOfClass(form_))
        Fail(root.Line, "the window being read is not a " + published_.ClassName());
    // The form is named but not added to created_, so a reference that names the root finds
    // nothing.
    form_.SetName(root.Name);
    ReadProperties(root, form_, properties_);
    for (const auto& child : root.Children)
        ReadComponent(child, form_);

    // The described tree must still be alive here, because the pending entries point into it.
    for (const TPendingReference& pending : references_) {
        const auto& name = pending.described->Value.Text;
        const auto found = std::find_if(created_.begin(), created_.end(),
            [&](const TReadable* component) { return component->Name() == name; });
        if (found == created_.end())
            Fail(pending.described->Line, "no component named '" + name + "'");
        Set(*pending.object, *pending.property, *pending.described, *found);
    }
    for (const auto& [name, bind] : published_.Fields()) {
        if (!boundFields_.contains(name))
            Fail(0, "the field '" + name + "' has no component in the description");
    }
    // One handler may serve several events; a single binding is enough to pass.
    for (const auto& [name, bind] : published_.Handlers()) {
        if (!boundHandlers_.contains(name))
            Fail(0, "the handler '" + name + "' is bound to no event");
    }
}

void TFormReader::ReadComponent(const TDescribedComponent& described, TReadable& parent)
{
    const TComponentClass* componentClass = published_.FindClass(described.ClassName);
    if (!componentClass)
        Fail(described.Line, "unknown component class '" + described.ClassName + "'");

    // The form owns even a deeply nested component, so a failure further on leaves it to the form
    // to destroy.
    TReadable& component = componentClass->Create(form_);
    component.SetName(described.Name);
    created_.push_back(&component);
    // Placing comes before ReadProperties, so setters run on a component that already has its
    // parent.
    if (!parent.AdoptChild(component))
        Fail(0, "'" + component.Name() + "' cannot be placed inside '" + parent.Name() + "'");
    ReadProperties(described, component, *componentClass->Properties);

    const auto field = FindNamed(published_.Fields(), described.Name);
    if (field == published_.Fields().end())
        Fail(described.Line,
            "the component '" + described.Name + "' has no field in " + published_.ClassName());
    // FindClass only proves that some field uses this class. A TLabel named after a TButton field
    // gets that far and is refused here.
    if (!field->second(form_, component))
        Fail(described.Line,
            "the field '" + described.Name + "' cannot hold a " + described.ClassName);
    boundFields_.insert(described.Name);

    for (const auto& child : described.Children)
        ReadComponent(child, component);
}

void TFormReader::ReadProperties(
    const TDescribedComponent& described, TReadable& object, const TPropertyList& properties)
{
    for (const TDescribedProperty& given : described.Properties) {
        const TPropertyList::TProperty* property = properties.Find(given.Name);
        if (!property)
            Fail(given.Line, "unknown property '" + given.Name + "'");
        const TDescribedValue& value = given.Value;
        const TValueKind wanted = GivenAs(property->Kind);
        // Past this check the kind tells which member of the value is filled: Integer for a
        // number, Text otherwise.
        if (value.Kind != wanted)
            Fail(given.Line,
                "'" + given.Name + "' takes " + KindName(wanted) + ", not " + KindName(value.Kind));

        switch (property->Kind) {
        case TPropertyList::TKind::Integer:
            // The parser accepts int64, so 2147483648 arrives intact; without this test the cast
            // would turn it into -2147483648.
            if (value.Integer < std::numeric_limits<std::int32_t>::min()
                || value.Integer > std::numeric_limits<std::int32_t>::max())
                Fail(given.Line, "'" + given.Name + "' is out of range");
            Set(object, *property, given, static_cast<std::int32_t>(value.Integer));
            break;
        case TPropertyList::TKind::Choice:
            if (std::find(property->Choices.begin(), property->Choices.end(), value.Text)
                == property->Choices.end())
                Fail(given.Line, "'" + given.Name + "' cannot be " + value.Text);
            [[fallthrough]];
        case TPropertyList::TKind::String:
            // The setter sees the string inside the described tree, so it must copy the text to
            // keep it beyond the tree's life.
            Set(object, *property, given, &value.Text);
            break;
        case TPropertyList::TKind::Event:
            Set(object, *property, given, Handler(given));
            break;
        case TPropertyList::TKind::Reference:
            // The component may come later in the description.
            references_.push_back({ &object, property, &given });
            break;
        }
    }
}

void TFormReader::Set(TReadable& object, const TPropertyList::TProperty& property,
    const TDescribedProperty& described, const TPropertyValue& value) const
{
    // An ignored property has still passed the kind, range and choice checks by now.
    if (!property.Set)
        return;
    try {
        property.Set(object, value);
    } catch (const EPropertyValueError& error) {
        // The setter knows no line, so its message is rethrown with the property's own; other
        // exception types pass through unchanged.
        Fail(described.Line, error.what());
    }
}

TEventHandler TFormReader::Handler(const TDescribedProperty& property)
{
    const auto& name = property.Value.Text;
    const auto handler = FindNamed(published_.Handlers(), name);
    if (handler == published_.Handlers().end())
        Fail(property.Line, "no handler named '" + name + "' in " + published_.ClassName());
    boundHandlers_.insert(name);
    return handler->second(form_);
}
