// SPDX-License-Identifier: MIT
#include "platform/component.h"

#include <algorithm>

// Keeps the ownership tree: a component joins its owner's list when constructed and leaves it when
// destroyed, whether deleted directly or by its owner.
TComponent::TComponent(TComponent* owner)
    : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // Each child's destructor calls ComponentRemoved, by now this class's own version and not an
    // override.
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
