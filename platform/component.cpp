#include "component.h"

#include "form_description.h"
#include "form_reader.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner)
    : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_)
        owner_->ComponentRemoved(*this);
}

void TComponent::ComponentRemoved(TComponent& component) { std::erase(components_, &component); }

void TComponent::DestroyComponents()
{
    while (!components_.empty())
        delete components_.back(); // its destructor takes it off the list
}

void TComponent::ReadProperty(const TDescribedProperty& property, TFormReader& reader)
{
    reader.Fail(property.Line, "unknown property '" + property.Name + "'");
}

void TComponent::AdoptChild(TComponent& child, TFormReader& reader)
{
    reader.Fail(0, "'" + child.Name() + "' cannot be placed inside '" + Name() + "'");
}
