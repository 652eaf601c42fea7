// SPDX-License-Identifier: MIT
#include "tests/support/window_fixture.h"

#include <QAbstractScrollArea>
#include <QMainWindow>

// Gives each test its own main window and reads colours from a copy of its pixels. The constructor
// resets the unit's globals before it creates the form, then takes ownership of the object that
// FormTriangle points to. The input methods settle the event queue before they return, so a test
// can look at the result at once.
TShownWindow::TShownWindow()
{
    ResetUnitState();
    Application->CreateForm(FormTriangle);
    form.reset(FormTriangle);
    QVERIFY(ShowAndActivate(*form));
}

TShownWindow::~TShownWindow()
{
    // Deletes the object FormTriangle still points to, so the global is cleared next and never
    // left dangling.
    form.reset();
    FormTriangle = nullptr;
}

QMainWindow* TShownWindow::Window() const { return form->Window(); }

QAbstractScrollArea* TShownWindow::ClientArea() const { return ::ClientArea(*form); }

void TShownWindow::Settle() { ::Settle(); }

void TShownWindow::RepaintAll() { ::RepaintAll(*form); }

void TShownWindow::Compute(const std::string& a, const std::string& b, const std::string& c)
{
    form->EditBoxA->SetText(a);
    form->EditBoxB->SetText(b);
    form->EditBoxC->SetText(c);
    QTest::mouseClick(form->ButtonCompute->Widget(), Qt::LeftButton);
    ::Settle();
}

void TShownWindow::ResizeClient(int width, int height)
{
    // Whatever the window adds around the client area stays constant: at 500 x 430 around 500 x
    // 400, asking for 300 x 200 resizes the window to 300 x 230.
    const QSize chrome = Window()->size() - ClientArea()->size();
    Window()->resize(width + chrome.width(), height + chrome.height());
    // As QTRY_COMPARE, whose expansion narrows a chrono count on Qt 6.8 (-Wconversion).
    static_cast<void>(
        QTest::qWaitFor([&] { return ClientArea()->size() == QSize(width, height); }));
    QCOMPARE(ClientArea()->size(), QSize(width, height));
    ::Settle();
}

TShownPixels::TShownPixels(const QImage& shown)
    : image_(shown.copy())
{
}

QRgb TShownPixels::At(int x, int y) const
{
    const QRgb pixel = image_.pixel(x, y);
    // Forces alpha to 255, so 0x00FFFFFF compares equal to opaque white.
    return qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

bool TShownPixels::Inside(int x, int y) const { return image_.rect().contains(x, y); }

bool TShownPixels::Near(int x, int y, QRgb colour, int radius) const
{
    // Searches a square, 3 x 3 for radius 1, skipping positions off the image.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (Inside(x + dx, y + dy) && At(x + dx, y + dy) == colour)
                return true;
    return false;
}

int TShownPixels::Count(QRect area, QRgb colour) const
{
    int count = 0;
    // Clipping keeps At within the image; an area wholly outside becomes empty and counts 0.
    area &= image_.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += At(x, y) == colour;
    return count;
}

int TShownPixels::Width() const { return image_.width(); }

int TShownPixels::Height() const { return image_.height(); }
