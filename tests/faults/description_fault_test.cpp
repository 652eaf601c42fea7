// Start-up with a window description that is broken or missing:
//
//   description_fault_test CASE
//
// CASE names one of the broken descriptions compiled into this program,
// "missing" for none at all, or "intact" for the program's own. The start-up is
// the program's: the window cannot be created, an error box titled
// "Application Error" says why, no window appears and Run returns 1 at once.

#include "application.h"
#include "triangle.h"
#include "window_support.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Each compiled-in description registers itself; these take them in and out.
int qInitResources_triangle_resources();
int qCleanupResources_triangle_resources();
#define TRIANGLE_CORRUPT_CASE(name)                                                                \
    int qInitResources_corrupt_##name();                                                           \
    int qCleanupResources_corrupt_##name();
#include "corrupt_cases.h"
#undef TRIANGLE_CORRUPT_CASE

namespace {

struct TCase {
    const char* Name;
    int (*Init)();
    int (*Cleanup)();
};

const TCase Cases[] = {
#define TRIANGLE_CORRUPT_CASE(name)                                                                \
    { #name, &qInitResources_corrupt_##name, &qCleanupResources_corrupt_##name },
#include "corrupt_cases.h"
#undef TRIANGLE_CORRUPT_CASE
};

int failures = 0;

void Expect(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CASE\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1];

    // Only the description of this case may answer for :/TFORMTRIANGLE.
    qCleanupResources_triangle_resources();
    for (const TCase& c : Cases)
        c.Cleanup();
    bool known = which == "missing";
    if (which == "intact") {
        qInitResources_triangle_resources();
        known = true;
    }
    for (const TCase& c : Cases)
        if (which == c.Name) {
            c.Init();
            known = true;
        }
    if (!known) {
        std::fprintf(stderr, "%s: no case named '%s'\n", argv[0], which.c_str());
        return 2;
    }

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    RecordErrorBoxes();
    Application->CreateForm(FormTriangle);

    const auto& errors = RecordedErrors();
    if (which == "intact") {
        // The control case: the same start-up with the program's description works.
        Expect(FormTriangle != nullptr, "the intact description gives a window");
        Expect(errors.empty(), "the intact description raises no error");
        if (!errors.empty())
            std::fprintf(stderr, "  error: %s\n", errors.front().Text.c_str());
        return failures ? 1 : 0;
    }

    Expect(FormTriangle == nullptr, "FormTriangle stays empty");
    Expect(Application->MainForm() == nullptr, "the application has no main window");
    Expect(errors.size() == 1, "one error box, not " + std::to_string(errors.size()));
    if (!errors.empty()) {
        std::printf("%s: \"%s\" box: %s\n", which.c_str(), errors.front().Title.c_str(),
            errors.front().Text.c_str());
        Expect(errors.front().Title == "Application Error",
            "the box is titled \"Application Error\", not \"" + errors.front().Title + "\"");
        Expect(errors.front().Text.find("window description") != std::string::npos,
            "the box says it is the window description");
    }
    for (const QWidget* widget : QApplication::topLevelWidgets())
        Expect(!widget->isVisible(), "no window shows");

    // A failed start-up never enters the message loop.
    QTimer::singleShot(0, [] {
        std::fprintf(stderr, "FAIL: Run entered the message loop\n");
        std::_Exit(1);
    });
    const int code = Application->Run();
    Expect(code == 1, "Run returns 1, not " + std::to_string(code));
    return failures ? 1 : 0;
}
