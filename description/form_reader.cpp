#include "form_reader.h"

#include <algorithm>
#include <limits>

namespace {

const char* KindName(TDescribedValue::TKind kind)
{
    switch (kind) {
    case TDescribedValue::TKind::Integer:
        return "a number";
    case TDescribedValue::TKind::String:
        return "a quoted text";
    case TDescribedValue::TKind::Identifier:
        return "a name";
    }
    return "a value";
}

} // namespace

const TComponentClass* TPublishedTable::FindClass(std::string_view name) const
{
    const auto found = std::find_if(classes_.begin(), classes_.end(),
        [name](const TComponentClass& c) { return c.Properties->ClassName() == name; });
    return found == classes_.end() ? nullptr : &*found;
}

void TPublishedTable::KnowClass(
    const TPropertyList& properties, std::function<TReadable&(TReadable&)> create)
{
    if (!FindClass(properties.ClassName()))
        classes_.push_back({ &properties, std::move(create) });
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
    form_.SetName(root.Name);
    ReadProperties(root, form_, properties_);
    for (const auto& child : root.Children)
        ReadComponent(child, form_);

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

    TReadable& component = componentClass->Create(form_);
    component.SetName(described.Name);
    created_.push_back(&component);
    if (!parent.AdoptChild(component))
        Fail(0, "'" + component.Name() + "' cannot be placed inside '" + parent.Name() + "'");
    ReadProperties(described, component, *componentClass->Properties);
    BindField(described, component);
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
        switch (property->Kind) {
        case TPropertyList::TKind::Integer:
            Set(object, *property, given, Integer(given));
            break;
        case TPropertyList::TKind::String:
            Set(object, *property, given, &String(given));
            break;
        case TPropertyList::TKind::Choice:
            Set(object, *property, given, &Choice(given, property->Choices));
            break;
        case TPropertyList::TKind::Event:
            Set(object, *property, given, Handler(given));
            break;
        case TPropertyList::TKind::Reference:
            // The component may come later in the description.
            Identifier(given);
            references_.push_back({ &object, property, &given });
            break;
        }
    }
}

void TFormReader::Set(TReadable& object, const TPropertyList::TProperty& property,
    const TDescribedProperty& described, const TPropertyValue& value) const
{
    if (!property.Set)
        return;
    try {
        property.Set(object, value);
    } catch (const EPropertyValueError& error) {
        Fail(described.Line, error.what());
    }
}

void TFormReader::BindField(const TDescribedComponent& described, TReadable& component)
{
    const auto& fields = published_.Fields();
    const auto field = std::find_if(fields.begin(), fields.end(),
        [&](const auto& entry) { return entry.first == described.Name; });
    if (field == fields.end())
        Fail(described.Line,
            "the component '" + described.Name + "' has no field in " + published_.ClassName());
    if (!field->second(form_, component))
        Fail(described.Line,
            "the field '" + described.Name + "' cannot hold a " + described.ClassName);
    boundFields_.insert(described.Name);
}

std::int32_t TFormReader::Integer(const TDescribedProperty& property) const
{
    if (property.Value.Kind != TDescribedValue::TKind::Integer)
        Fail(property.Line,
            "'" + property.Name + "' takes a number, not " + KindName(property.Value.Kind));
    const auto value = property.Value.Integer;
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        Fail(property.Line, "'" + property.Name + "' is out of range");
    return static_cast<std::int32_t>(value);
}

const std::string& TFormReader::String(const TDescribedProperty& property) const
{
    if (property.Value.Kind != TDescribedValue::TKind::String)
        Fail(property.Line,
            "'" + property.Name + "' takes a quoted text, not " + KindName(property.Value.Kind));
    return property.Value.Text;
}

const std::string& TFormReader::Identifier(const TDescribedProperty& property) const
{
    if (property.Value.Kind != TDescribedValue::TKind::Identifier)
        Fail(property.Line,
            "'" + property.Name + "' takes a name, not " + KindName(property.Value.Kind));
    return property.Value.Text;
}

const std::string& TFormReader::Choice(
    const TDescribedProperty& property, const std::vector<std::string>& choices) const
{
    const auto& value = Identifier(property);
    if (std::find(choices.begin(), choices.end(), value) == choices.end())
        Fail(property.Line, "'" + property.Name + "' cannot be " + value);
    return value;
}

std::any TFormReader::Handler(const TDescribedProperty& property)
{
    const auto& name = Identifier(property);
    const auto& handlers = published_.Handlers();
    const auto handler = std::find_if(
        handlers.begin(), handlers.end(), [&](const auto& entry) { return entry.first == name; });
    if (handler == handlers.end())
        Fail(property.Line, "no handler named '" + name + "' in " + published_.ClassName());
    boundHandlers_.insert(name);
    return handler->second(form_);
}
