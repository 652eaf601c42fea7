// SPDX-License-Identifier: MIT
#include "platform/application.h"
#include "ui/triangle.h"

namespace {

// The session may end in the first moments after exec: the handlers go in
// before any library's own start-up code runs (the executable's preinit
// functions run first), not only once main has begun.
void CatchTerminationSignalsFirst(int, char**, char**) { CatchTerminationSignals(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const catchTerminationSignalsFirst)(
    int, char**, char**)
    = &CatchTerminationSignalsFirst;

} // namespace

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    Application->Initialize();
    Application->CreateForm(FormTriangle);
    return application.ExitWith(Application->Run());
}
