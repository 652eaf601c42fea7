/*
 * A static text, set beforehand, describes the form being built.
 */
#include "broken_form.h"

std::string& BrokenDescription()
{
    static std::string text;
    return text;
}

TBrokenFormTriangle::TBrokenFormTriangle(TComponent* owner)
    : TFormTriangle(owner, BrokenDescription())
{
}
