#pragma once

// TReadable: what the reader of window descriptions needs of each object it
// fills, whatever the object is besides: a name, and a say in what may be
// nested inside it. The properties an object takes are declared apart, in its
// class's property table.

#include <string>

class TReadable {
public:
    TReadable() = default;
    TReadable(const TReadable&) = delete;
    TReadable& operator=(const TReadable&) = delete;
    virtual ~TReadable() = default;

    // The name the description gives the object; fields and references find it by it.
    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;

    // Takes an object that the description nests inside this one; false when
    // this one holds no such thing. By default nothing nests.
    virtual bool AdoptChild(TReadable& child)
    {
        static_cast<void>(child);
        return false;
    }
};
