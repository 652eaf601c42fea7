// Start-up with a window description that is broken or missing:
//
//   description_fault_test CASE [FILE [NAMED]]
//
// CASE names the broken description that FILE holds, which the window is read
// from in place of the program's own; "missing" for none at all, or "intact"
// for the program's own; NAMED, where given, is what the error must name. The
// start-up is the program's: the window cannot be created, an error box titled
// "Application Error" says why, no window appears and Run returns 1 at once.

#include "application.h"
#include "broken_form.h"
#include "triangle.h"
#include "window_support.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// The program's description registers itself; this takes it out.
int qCleanupResources_triangle_resources();

namespace {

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
    const std::string which = argc >= 2 ? argv[1] : "";
    const bool broken = which != "missing" && which != "intact";
    if (broken ? argc != 3 && argc != 4 : argc != 2) {
        std::fprintf(stderr, "usage: %s missing | intact | CASE FILE [NAMED]\n", argv[0]);
        return 2;
    }
    if (broken) {
        std::ifstream file(argv[2], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read '%s'\n", argv[0], argv[2]);
            return 2;
        }
        BrokenDescription().assign(std::istreambuf_iterator<char>(file), {});
    }
    if (which == "missing")
        qCleanupResources_triangle_resources();

    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    Application->Initialize();
    RecordErrorBoxes();
    // The form the start-up makes, as the program's reference to it holds it.
    TFormTriangle* form = nullptr;
    if (broken) {
        TBrokenFormTriangle* brokenForm = nullptr;
        Application->CreateForm(brokenForm);
        form = brokenForm;
    } else {
        Application->CreateForm(FormTriangle);
        form = FormTriangle;
    }

    const auto& errors = RecordedErrors();
    if (which == "intact") {
        // The control case: the same start-up with the program's description works.
        Expect(form != nullptr, "the intact description gives a window");
        Expect(errors.empty(), "the intact description raises no error");
        if (!errors.empty())
            std::fprintf(stderr, "  error: %s\n", errors.front().Text.c_str());
        return failures ? 1 : 0;
    }

    Expect(form == nullptr, "the form stays empty");
    Expect(Application->MainForm() == nullptr, "the application has no main window");
    Expect(errors.size() == 1, "one error box, not " + std::to_string(errors.size()));
    if (!errors.empty()) {
        std::printf("%s: \"%s\" box: %s\n", which.c_str(), errors.front().Title.c_str(),
            errors.front().Text.c_str());
        Expect(errors.front().Title == "Application Error",
            "the box is titled \"Application Error\", not \"" + errors.front().Title + "\"");
        Expect(errors.front().Text.find("window description") != std::string::npos,
            "the box says it is the window description");
        if (argc == 4)
            Expect(errors.front().Text.find(argv[3]) != std::string::npos,
                std::string("the box names '") + argv[3] + "'");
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
