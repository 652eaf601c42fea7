#pragma once

// The top-level window of a form, its Qt side: a main window whose central
// widget is the client area. Private to the layer. It calls nothing above it:
// what its form does when it is minimised or restored, the form installs as
// its event.
//
// Uncovered areas become invalid: the desktop would otherwise show what an
// earlier drawing left there. A window that another program destroys under it
// is closed, as the desktop closes it.

#include <QMainWindow>
#include <functional>

class TClientArea;

class TFormWindow : public QMainWindow {
public:
    TFormWindow();

    TClientArea& Client() const { return *client_; }

    // The window was minimised or restored, which counts as a change of size.
    std::function<void()> OnResized;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TClientArea* client_;
};
