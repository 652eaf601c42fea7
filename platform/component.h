#pragma once

// TObject and TComponent: the root of the program's objects and the ownership
// tree. An owner destroys what it owns, newest first. Qt only by name here.

#include "readable.h"

#include <memory>
#include <string>
#include <vector>

template <class TClass> class TPropertyTable;
class TControlSite;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// Readable: a window description can create it, name it and give it its
// properties, through its class's table of properties.
class TComponent : public TObject, public TReadable {
public:
    // The new component joins its owner's list; the owner destroys it.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    const std::vector<TComponent*>& Components() const { return components_; }

    // The window that the components this one owns stand on: a form's; none
    // for the others.
    virtual TControlSite* ChildSite() { return nullptr; }

protected:
    // An owned component is going away; the owner forgets it.
    virtual void ComponentRemoved(TComponent& component);

    // Destroys the owned components now, newest first. A form calls it before it
    // tears down the window that their widgets live in.
    void DestroyComponents();

private:
    std::string name_;
    TComponent* owner_;
    std::vector<TComponent*> components_;
};
