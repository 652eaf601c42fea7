// SPDX-License-Identifier: MIT
#pragma once

// TObject and TComponent: the root of the program's objects and the ownership
// tree. An owner destroys what it owns, newest first. Qt only by name here.

#include <memory>
#include <string>
#include <vector>

class TControlSite;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    // The new component joins its owner's list; the owner destroys it.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::vector<TComponent*>& Components() const { return components_; }

    // The window that the components this one owns stand on: a form's; none
    // for the others.
    TControlSite* ChildSite() const { return childSite_; }

protected:
    // A form gives the components it owns the window they stand on.
    void SetChildSite(TControlSite* site) { childSite_ = site; }

    // An owned component is going away; the owner forgets it.
    virtual void ComponentRemoved(TComponent& component);

    // Destroys the owned components now, newest first. A form calls it before it
    // tears down the window that their widgets live in.
    void DestroyComponents();

private:
    std::string name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;
    TControlSite* childSite_ = nullptr;
};
