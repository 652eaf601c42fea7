#pragma once

// The Qt side of a form: the top-level window and its client area. Private to
// the layer; TForm is the program's view of it.

#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QRegion>

class TForm;

// The client area: a retained surface, the part of it that is invalid, and
// scroll bars that appear when the controls do not fit.
class TClientArea : public QAbstractScrollArea {
public:
    TClientArea(TForm& form, QWidget* parent);

    void Invalidate(const QRegion& area);
    // The extent of the controls; smaller client areas scroll.
    void SetContentExtent(QSize extent);
    QPoint ScrollOffset() const;
    // Scrolls just far enough to show `bounds` (in the client area's
    // coordinates before scrolling) whole, as automatic scroll bars bring a
    // newly focused control into view; centred on it when it is larger than
    // the client area. Nothing when it shows already.
    void ScrollIntoView(const QRect& bounds);
    const QImage& Surface() const { return surface_; }

    // A painter on the surface for drawing outside a paint, clipped to leave out
    // the child windows; given back at the end of the current event. Inactive
    // while the client area has no pixels.
    QPainter& ImmediatePainter();
    // Where a drawing on that painter may have changed pixels.
    void ImmediateDrawn(const QRect& bounds);

    // The window may be made as small as the user likes; the bars then scroll.
    QSize minimumSizeHint() const override { return { 0, 0 }; }

protected:
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Paint(const QRegion& shown);
    void ViewportResized();
    void UpdateScrollBars();
    void EndImmediateDrawing();

    TForm& form_;
    QImage surface_;
    QRegion invalid_;
    QSize extent_;
    QPainter immediate_;
    // Where drawing outside a paint can land: the client area less the child
    // windows; and where the drawings of this event did land, at most.
    QRegion immediateArea_;
    QRect immediateDrawn_;
};

// The top-level window. Uncovered areas become invalid: the desktop would
// otherwise show what an earlier drawing left there. A window that another
// program destroys under it is closed, as the desktop closes it.
struct TFormWindow : public QMainWindow, private QAbstractNativeEventFilter {
    explicit TFormWindow(TForm& form);
    ~TFormWindow() override;

    TForm& form;
    TClientArea* client;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void changeEvent(QEvent* event) override;
};
