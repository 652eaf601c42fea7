/*
 * Builds a form's components from a parsed window description and ties them to the fields and
 * handlers its class publishes. Read walks the tree from the root, and each component is given its
 * properties together with this reader, whose Integer, String, Identifier, Expect, Handler and
 * Reference check the values. References between components wait until the whole tree is made. The
 * names bound on the way are collected, so that Read can end by looking for fields and handlers
 * left over. These collections are not cleared here, so a reader serves for one Read.
 */
#include "form_reader.h"

#include "button.h"
#include "edit.h"
#include "label.h"
#include "menus.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

using TFactory = TComponent* (*)(TComponent* owner);

// Gives every component class a creating function of the same type, so that one table can hold
// them all.
template <class TComponentClass> TComponent* Create(TComponent* owner)
{
    return new TComponentClass(owner);
}

// The classes a description may name. A class without an entry here is refused by ReadComponent.
const std::map<std::string, TFactory, std::less<>>& ComponentClasses()
{
    static const std::map<std::string, TFactory, std::less<>> classes {
        { "TLabel", &Create<TLabel> },
        { "TEdit", &Create<TEdit> },
        { "TButton", &Create<TButton> },
        { "TMainMenu", &Create<TMainMenu> },
        { "TMenuItem", &Create<TMenuItem> },
    };
    return classes;
}

const char* KindName(TDescribedValue::TKind kind)
{
    // Without a default, a compiler can warn when a new kind has no case; the return below covers
    // values outside the enumeration.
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

TFormReader::TFormReader(TForm& form, const TPublishedTable& published)
    : form_(form)
    , published_(published)
{
}

// Leaves by throwing, and callers count on that: after a failed search they go on to use the
// iterator without another test. A line of 0 leaves the line out of the message, for problems that
// belong to no single line.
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
    if (!published_.Handlers().empty() && !published_.Handlers().front().second(form_))
        Fail(root.Line, "the window being read is not a " + published_.ClassName());
    // The form's own properties are read before any child exists, so one that names a component
    // can only be noted through Reference.
    form_.SetName(root.Name);
    ReadProperties(root, form_);
    for (const auto& child : root.Children)
        ReadComponent(child, form_);

    // All components exist now, so a reference may name one that is described later than itself.
    // The search takes the first component of that name.
    for (auto& pending : references_) {
        const auto& name = Identifier(pending.property);
        auto found = std::find_if(created_.begin(), created_.end(),
            [&](const auto& entry) { return entry.first == name; });
        if (found == created_.end())
            Fail(pending.property.Line, "no component named '" + name + "'");
        pending.assign(*found->second);
    }
    // The other half of BindField's check: there each component needs a field, here each field
    // needs a component. A field left over would otherwise go unnoticed until it is used.
    for (const auto& [name, bind] : published_.Fields()) {
        if (!boundFields_.contains(name))
            Fail(0, "the field '" + name + "' has no component in the description");
    }
    // A handler that no event names counts as an error too, so the table and the description must
    // change together.
    for (const auto& [name, bind] : published_.Handlers()) {
        if (!boundHandlers_.contains(name))
            Fail(0, "the handler '" + name + "' is bound to no event");
    }
}

void TFormReader::ReadComponent(const TDescribedComponent& described, TComponent& parent)
{
    const auto& classes = ComponentClasses();
    const auto factory = classes.find(described.ClassName);
    if (factory == classes.end())
        Fail(described.Line, "unknown component class '" + described.ClassName + "'");

    // The form is the owner at any depth; nesting is told to `parent` separately, through
    // AdoptChild. A component is adopted, has its properties and is bound to its field before its
    // own children are made.
    TComponent* component = factory->second(&form_);
    component->SetName(described.Name);
    created_.emplace_back(described.Name, component);
    parent.AdoptChild(*component, *this);
    ReadProperties(described, *component);
    BindField(described, *component);
    for (const auto& child : described.Children)
        ReadComponent(child, *component);
}

void TFormReader::ReadProperties(const TDescribedComponent& described, TComponent& component)
{
    // Properties are applied in the order the description lists them.
    for (const auto& property : described.Properties)
        component.ReadProperty(property, *this);
}

void TFormReader::BindField(const TDescribedComponent& described, TComponent& component)
{
    const auto& fields = published_.Fields();
    const auto field = std::find_if(fields.begin(), fields.end(),
        [&](const auto& entry) { return entry.first == described.Name; });
    if (field == fields.end())
        Fail(described.Line,
            "the component '" + described.Name + "' has no field in " + published_.ClassName());
    // The binder returns false when the component's class does not fit the field. The name is
    // noted only after it succeeds.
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
    // The range is tested before the cast, which would otherwise change the value silently:
    // 2147483647 passes, 2147483648 is refused.
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        Fail(property.Line, "'" + property.Name + "' is out of range");
    return static_cast<std::int32_t>(value);
}

// The result refers into `property` and lives no longer than it does.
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

void TFormReader::Expect(
    const TDescribedProperty& property, std::initializer_list<std::string_view> allowed) const
{
    // The comparison is exact, including case. Nothing is returned: the value is checked and goes
    // no further.
    const auto& value = Identifier(property);
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end())
        Fail(property.Line, "'" + property.Name + "' cannot be " + value);
}

TNotifyEvent TFormReader::Handler(const TDescribedProperty& property)
{
    const auto& name = Identifier(property);
    const auto& handlers = published_.Handlers();
    const auto handler = std::find_if(
        handlers.begin(), handlers.end(), [&](const auto& entry) { return entry.first == name; });
    if (handler == handlers.end())
        Fail(property.Line, "no handler named '" + name + "' in " + published_.ClassName());
    // Noted for the last check in Read. Several events may name the same handler, since adding a
    // name twice changes nothing.
    boundHandlers_.insert(name);
    return handler->second(form_);
}

void TFormReader::Reference(
    const TDescribedProperty& property, std::function<void(TComponent&)> assign)
{
    // Called only for its check: a value of the wrong kind fails here, before it is queued.
    // `assign` runs near the end of Read, so whatever it captures must live until then.
    Identifier(property);
    references_.push_back({ property, std::move(assign) });
}
