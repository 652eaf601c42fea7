// SPDX-License-Identifier: MIT
// The program's window built with Tk 8.6, for the start-up against a peer
// toolkit: a window of 418 x 227 with its menu bar ("Edit", its "Copy Result"
// on Ctrl+R putting a verdict's text on the clipboard) and three labels and
// the verdict's empty one, three entries and two buttons placed at the
// program's places, in the program's font (DejaVu Sans, bold, 13 px); the
// menus keep Tk's menu font.
//
// Tk sets no _NET_WM_PID, by which startup_probe tells the program's windows
// from others: the window is made withdrawn, its outer window (the one the
// menu bar and the client area share) gets the property, and then it is
// shown. And Tk gives each of its windows a background that the X server
// fills when the window is mapped, before Tk has drawn anything: the probe
// would take that fill for the first frame. Each window's background is set
// to none before the window is shown, so the first pixels are the ones Tk
// draws itself, as with Qt and GTK, whose windows have no background either;
// every widget here fills its own area when it draws. Tk 8.6 has no
// accessibility.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <tk.h>
#include <unistd.h>

namespace {

const char* const WindowScript = R"tcl(
wm withdraw .
wm title . Triangle
option add *Menu.tearOff 0
menu .bar
menu .bar.edit
.bar add cascade -label Edit -underline 0 -menu .bar.edit
.bar.edit add command -label "Copy Result" -underline 5 -accelerator Ctrl+R -command copy_result
proc copy_result {} { clipboard clear; clipboard append Scalene }
bind . <Control-r> copy_result
. configure -menu .bar
font create program -family "DejaVu Sans" -size -13 -weight bold
set place 0
foreach letter {A B C} {
    label .label$letter -text $letter -font program -padx 0 -pady 0 -borderwidth 0
    place .label$letter -x 48 -y [expr {40 + 32 * $place}]
    entry .edit$letter -font program
    place .edit$letter -x 72 -y [expr {32 + 32 * $place}] -width 65 -height 24
    incr place
}
label .result -text "" -font program -padx 0 -pady 0 -borderwidth 0
place .result -x 176 -y 72
button .compute -text Compute -font program
place .compute -x 176 -y 32 -width 75 -height 25
button .clear -text Clear -font program
place .clear -x 288 -y 32 -width 75 -height 25
update idletasks
# The menu bar takes its height from the window's: the two together are as
# high as the program's window.
wm geometry . 418x[expr {227 - [winfo reqheight {.#bar}]}]
update idletasks
mark_as_ours [winfo id .]
leave_unfilled [winfo id .]
wm deiconify .
)tcl";

// The outer window that holds Tk's toplevel `window`: Tk makes it on the
// toplevel's first update, withdrawn or not.
Window OuterWindow(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return window;
    if (children)
        XFree(children);
    return parent != root ? parent : window;
}

Window ToplevelOf(int argc, const char* argv[])
{
    if (argc != 2)
        return 0;
    return static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
}

// Sets _NET_WM_PID of the toplevel's outer window to this process's.
int MarkAsOurs(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    Display* display = Tk_Display(Tk_MainWindow(interp));
    const Window toplevel = ToplevelOf(argc, argv);
    if (!toplevel)
        return TCL_ERROR;
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, OuterWindow(display, toplevel),
        XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
        reinterpret_cast<const unsigned char*>(&pid), 1);
    return TCL_OK;
}

void LeaveUnfilled(Display* display, Window window)
{
    XSetWindowBackgroundPixmap(display, window, None);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        LeaveUnfilled(display, children[i]);
    if (children)
        XFree(children);
}

// Sets the background of the toplevel's outer window and of every window
// inside it to none.
int LeaveUnfilled(ClientData, Tcl_Interp* interp, int argc, const char* argv[])
{
    Display* display = Tk_Display(Tk_MainWindow(interp));
    const Window toplevel = ToplevelOf(argc, argv);
    if (!toplevel)
        return TCL_ERROR;
    LeaveUnfilled(display, OuterWindow(display, toplevel));
    return TCL_OK;
}

} // namespace

// Not Tk_Main: it would read commands from the standard input too.
int main(int, char* argv[])
{
    Tcl_FindExecutable(argv[0]);
    Tcl_Interp* interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK)
        return 1;
    Tcl_CreateCommand(interp, "mark_as_ours", MarkAsOurs, nullptr, nullptr);
    Tcl_CreateCommand(interp, "leave_unfilled", LeaveUnfilled, nullptr, nullptr);
    if (Tcl_Eval(interp, WindowScript) != TCL_OK) {
        std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        return 1;
    }
    Tk_MainLoop();
    return 0;
}
