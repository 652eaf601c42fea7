// SPDX-License-Identifier: MIT
// Start-up with a window that cannot be made:
//
//   startup_fault_test failing | intact
//
// "failing" makes the program's window through a class whose construction
// fails once the window is built; "intact" makes the program's own. The
// start-up is the program's: when the window cannot be made, an error box
// titled "Application Error" says why, no window appears and Run returns 1 at
// once.

#include "platform/application.h"
#include "platform/platform_error.h"
#include "tests/support/window_support.h"
#include "ui/triangle.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void Expect(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "FAIL: %s\n", what.c_str());
        ++failures;
    }
}

// The program's window, whose construction fails once it is built.
class TFailingFormTriangle : public TFormTriangle {
public:
    explicit TFailingFormTriangle(TComponent* owner)
        : TFormTriangle(owner)
    {
        throw EPlatformError("The window could not be made");
    }
};

} // namespace

int main(int argc, char** argv)
{
    const std::string which = argc == 2 ? argv[1] : "";
    if (which != "failing" && which != "intact") {
        std::fprintf(stderr, "usage: %s failing | intact\n", argv[0]);
        return 2;
    }

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    RecordErrorBoxes();
    // The form the start-up makes, as the program's reference to it holds it.
    TFormTriangle* form = nullptr;
    if (which == "failing") {
        TFailingFormTriangle* failingForm = nullptr;
        Application->CreateForm(failingForm);
        form = failingForm;
    } else {
        Application->CreateForm(FormTriangle);
        form = FormTriangle;
    }

    const auto& errors = RecordedErrors();
    if (which == "intact") {
        // The control case: the same start-up with the program's window works.
        Expect(form != nullptr, "the window is made");
        Expect(errors.empty(), "making the window raises no error");
        if (!errors.empty())
            std::fprintf(stderr, "  error: %s\n", errors.front().Text.c_str());
        return failures ? 1 : 0;
    }

    Expect(form == nullptr, "the form stays empty");
    Expect(Application->MainForm() == nullptr, "the application has no main window");
    Expect(Application->Components().empty(), "nothing of the half-made window is left");
    Expect(errors.size() == 1, "one error box, not " + std::to_string(errors.size()));
    if (!errors.empty()) {
        std::printf("\"%s\" box: %s\n", errors.front().Title.c_str(), errors.front().Text.c_str());
        Expect(errors.front().Title == "Application Error",
            "the box is titled \"Application Error\", not \"" + errors.front().Title + "\"");
        Expect(errors.front().Text == "The window could not be made.",
            "the box says why, with a full stop: " + errors.front().Text);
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
