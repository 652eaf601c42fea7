#pragma once

// The top-level window of a form, its Qt side: a main window whose central
// widget is the client area. Private to the layer; it knows its form only as
// the client area's owner.
//
// Uncovered areas become invalid: the desktop would otherwise show what an
// earlier drawing left there. A window that another program destroys under it
// is closed, as the desktop closes it.

#include <QMainWindow>

class TClientArea;
class TClientAreaOwner;

class TFormWindow : public QMainWindow {
public:
    explicit TFormWindow(TClientAreaOwner& owner);

    TClientArea& Client() const { return *client_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TClientAreaOwner& owner_;
    TClientArea* client_;
};
