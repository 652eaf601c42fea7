/*
 * Turns a TColor into a QColor, by palette lookup or by unpacking bytes.
 */
#include "platform/qt_graphics.h"

#include <QGuiApplication>
#include <QPalette>

QColor QtColor(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QGuiApplication::palette().color(QPalette::Button);
    case clWindowText:
        return QGuiApplication::palette().color(QPalette::WindowText);
    default:
        // Red sits in the lowest byte: 0x00FF8000 gives QColor(0, 128, 255).
        return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF));
    }
}
