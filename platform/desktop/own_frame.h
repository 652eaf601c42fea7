#pragma once

// The window's frame where the program draws it itself: on Wayland, where the
// compositor leaves the frame to the program (weston, GNOME) and Qt would draw
// its own. Qt's title bar centres the caption and cuts a long one at both
// ends, which hid the program's name; this one keeps the caption's start.
//
// Maps onto Qt: a widget beneath the window's menu bar and client area, which
// paints the title bar and the borders in the window's margins (the margins
// of Qt's own frame, so the window's outer size and layout stay as they were)
// and hands a drag on them to the compositor (`QWindow::startSystemMove`,
// `startSystemResize`).
// Implements: the caption centred where it fits, from its start with an
// ellipsis at the end where it does not, and whole in the frame's tool tip;
// the window icon; the minimise, maximise and close buttons; a double click
// on the title maximises and restores; the borders and corners resize.
// Leaves out: the compositor's window menu (no call of Qt's opens it), touch.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMainWindow;

// Where the frame and its buttons lie, for a window of outer size `outer`.
struct TOwnFrameGeometry {
    static constexpr QMargins Margins { 3, 30, 3, 3 };

    // What a point of the window is on.
    enum class TPart {
        Inside, // the menu bar and the client area
        Title,
        Minimize,
        Maximize,
        Close,
        Left,
        Right,
        Top,
        Bottom,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
    };

    explicit TOwnFrameGeometry(QSize outer)
        : outer_(outer)
    {
    }

    [[nodiscard]] TPart PartAt(QPoint point) const;
    [[nodiscard]] QRect ButtonRect(TPart button) const;
    // Where the caption may go: between the icon, if there is one, and the buttons.
    [[nodiscard]] QRect CaptionRect(bool withIcon) const;
    [[nodiscard]] static QRect IconRect();

private:
    QSize outer_;
};

// Where Qt has made a frame of its own on Wayland for `window`, which is
// shown and has not yet painted, puts this frame in its place: the window
// becomes frameless and takes the outer size `outer`. Returns whether it did.
bool TakeOverQtFrame(QMainWindow& window, QSize outer);

// Gives `window` this frame, whatever the platform (for the tests).
void InstallOwnFrame(QMainWindow& window);
