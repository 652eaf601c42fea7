#pragma once

// The program's window read from a description that the test gives in place
// of the program's own, for the tests of a start-up that must fail. The
// start-up creates a form from its owner alone, so the text waits here.

#include "triangle.h"

#include <string>

// What the next TBrokenFormTriangle reads.
std::string& BrokenDescription();

class TBrokenFormTriangle : public TFormTriangle {
public:
    explicit TBrokenFormTriangle(TComponent* owner);
};
