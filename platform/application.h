// SPDX-License-Identifier: MIT
#pragma once

// TApplication: the program's one application object.
//
// Maps onto Qt: owns the QApplication. Its title, made from the program file's
// name, becomes the application name, so it names the error boxes, the X11
// window class and the desktop entry. Run is QApplication::exec.
// SIGTERM and SIGHUP, which end a session, close the main window as a user
// would; outside the loop (at the start and at the end) they end the program
// at once with exit code 0. SIGINT keeps its default action and kills the
// program. A process of its own speaks to the desktop's session manager
// (desktop/session_client.h): a logoff closes the main window too, and a
// manager that does not answer, or fails, costs only the session management;
// the window does not wait for it. The rest of the program's work with the
// desktop outside Qt is in desktop/ (desktop_connection.h).
// Leaves out: hints, idle events, forms other than the first main one.

#include "platform/component.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TForm;

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Gives the windows the program's icon, and makes the session's end close
    // the main window in an orderly way.
    void Initialize();

    // Creates a form owned by the application into `reference`; the first one
    // becomes the main form. When it cannot be created, an error box titled
    // "Application Error" says why and Run returns 1.
    template <class TFormClass> void CreateForm(TFormClass*& reference)
    {
        reference = nullptr;
        if (StartupHasFailed())
            return;
        try {
            reference = new TFormClass(this);
            AdoptForm(*reference);
        } catch (const std::exception& error) {
            reference = nullptr;
            StartupFailed(error.what());
        }
    }

    // Shows the main form and handles events until it is closed. Returns the
    // process's exit code.
    int Run();

    // The process's end, for main: returns exitCode, and makes this object's
    // end take at most 2 s, or 7 s on X11 while the program owns the
    // clipboard, which leaves Qt its 5 s to hand it to a clipboard manager.
    // Should Qt's teardown inside it take longer, the process ends at once
    // with exitCode, its output written out. On Wayland it ends with exitCode
    // as soon as the window has gone, without Qt's teardown, which can wait
    // there for good on a thread of its own that reads from the compositor.
    int ExitWith(int exitCode);

    const std::string& Title() const;
    TForm* MainForm() const;

protected:
    void ComponentRemoved(TComponent& component) override;

private:
    void AdoptForm(TForm& form);
    // Watches the registration with the session manager, which may take a
    // short while past the window's opening, and then the session's end.
    void JoinSession();
    // The session ends: the main window closes, as a user closes it.
    void EndSession();
    void StartupFailed(const std::string& reason);
    bool StartupHasFailed() const;

    struct TState;
    std::unique_ptr<TState> state_;
    // What ExitWith was given: this object's end is the process's.
    std::optional<int> exitCode_;
};

// From now to the process's end, SIGTERM and SIGHUP end the program with 0:
// at once, or in the loop by closing the main window. The program calls it
// first thing, before the libraries' own start-up code; the application
// object calls it too. The two signals are unblocked once the handlers are
// in: the launcher blocks them before the program is loaded, and one that came
// meanwhile is acted on here.
void CatchTerminationSignals();

// The running application object, set while one exists.
extern TApplication* Application;

// The program file's name without folder and extension, the first letter upper
// case and every later one lower case: "/usr/bin/triangle" gives "Triangle".
std::string TitleFromProgramPath(std::string_view path);
