#pragma once

// TObject and TComponent: the root of the program's objects and the ownership
// tree. An owner destroys what it owns, newest first. No Qt here.

#include <memory>
#include <string>
#include <vector>

struct TDescribedProperty;
class TFormReader;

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
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

    // Takes one property from a window description. Each class takes the
    // properties it knows and hands the rest to its base; here none is left.
    virtual void ReadProperty(const TDescribedProperty& property, TFormReader& reader);

    // Called with each component that the description nests inside this one.
    virtual void AdoptChild(TComponent& child, TFormReader& reader);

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
