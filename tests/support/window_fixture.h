#pragma once

// What the window tests share: a fresh main window per test, shown and active,
// and a look at the pixels the window shows of its client area.

#include "window_support.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

// A main window as the program makes it, shown and active, with the unit's
// state as the program starts with it.
class TShownWindow {
public:
    TShownWindow()
    {
        ResetUnitState();
        Application->CreateForm(FormTriangle);
        form.reset(FormTriangle);
        form->Show();
        Activate(Window());
        QVERIFY(QTest::qWaitForWindowActive(Window()));
        Settle();
    }
    ~TShownWindow()
    {
        form.reset();
        FormTriangle = nullptr;
    }

    QMainWindow* Window() const { return form->Window(); }
    QAbstractScrollArea* ClientArea() const { return ::ClientArea(*form); }

    static void Settle() { ::Settle(); }
    void RepaintAll() { ::RepaintAll(*form); }

    void Type(TEdit* box, const std::string& text) { box->SetText(text); }

    void Compute(const std::string& a, const std::string& b, const std::string& c)
    {
        form->EditBoxA->SetText(a);
        form->EditBoxB->SetText(b);
        form->EditBoxC->SetText(c);
        QTest::mouseClick(form->ButtonCompute->Widget(), Qt::LeftButton);
        Settle();
    }

    // Sizes the window's inside below the menu bar; the client area is that,
    // less any scroll bars.
    void ResizeClient(int width, int height)
    {
        const QSize chrome = Window()->size() - ClientArea()->size();
        Window()->resize(width + chrome.width(), height + chrome.height());
        // As QTRY_COMPARE, whose expansion narrows a chrono count on Qt 6.8 (-Wconversion).
        static_cast<void>(
            QTest::qWaitFor([&] { return ClientArea()->size() == QSize(width, height); }));
        QCOMPARE(ClientArea()->size(), QSize(width, height));
        Settle();
    }

    std::unique_ptr<TFormTriangle> form;
};

// A copy of the pixels that the window shows of its client area.
class TShownPixels {
public:
    explicit TShownPixels(const QImage& shown)
        : image_(shown.copy())
    {
    }

    // The pixel's colour, opaque whatever the image holds for its alpha.
    QRgb At(int x, int y) const
    {
        const QRgb pixel = image_.pixel(x, y);
        return qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    }
    bool Inside(int x, int y) const { return image_.rect().contains(x, y); }

    // Whether a pixel of the colour lies within `radius` of (x, y).
    bool Near(int x, int y, QRgb colour, int radius = 1) const
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Inside(x + dx, y + dy) && At(x + dx, y + dy) == colour)
                    return true;
        return false;
    }

    // How many pixels of the colour lie in the rectangle.
    int Count(QRect area, QRgb colour) const
    {
        int count = 0;
        area &= image_.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += At(x, y) == colour;
        return count;
    }

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

private:
    QImage image_;
};
