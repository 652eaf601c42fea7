#pragma once

// TApplication: the program's one application object.
//
// Maps onto Qt: owns the QApplication; its title (from the program file's name)
// becomes the application name, so it names the error boxes, the X11 window
// class and the desktop's entry; Run is QApplication::exec. SIGTERM and SIGHUP,
// the session ending, close the main window as a user would; before the loop
// runs they end the program at once, with exit code 0. What the program does
// with the desktop beside Qt is in desktop/ (desktop_connection.h).
// Leaves out: hints, idle events, multiple forms beyond the first main one.

#include "component.h"
#include "error_box.h"

#include <exception>
#include <functional>
#include <memory>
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

    const std::string& Title() const;
    TForm* MainForm() const;

    // Shows an error that escaped a handler, titled with the application's title,
    // then returns to the loop.
    static void ShowException(const std::string& message);

    // Where error boxes go. Tests record them instead of blocking on a box.
    using TErrorDisplay = ::TErrorDisplay;
    static void SetErrorDisplay(TErrorDisplay display);

protected:
    void ComponentRemoved(TComponent& component) override;

private:
    void AdoptForm(TForm& form);
    void StartupFailed(const std::string& reason);
    bool StartupHasFailed() const;

    struct TState;
    std::unique_ptr<TState> state_;
};

// The running application object, set while one exists.
extern TApplication* Application;

// The program file's name without folder and extension, the first letter upper
// case and every later one lower case: "/usr/bin/triangle" gives "Triangle".
std::string TitleFromProgramPath(std::string_view path);
