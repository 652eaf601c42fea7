// SPDX-License-Identifier: MIT
#pragma once

// What the floors, bare Qt windows like the program's, put together as the
// program does: its font, its menus in the desktop's menu font, children that
// fill their corners, a paint that starts with the face colour. Qt alone: the
// start-up floors use it too.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace bench {

// The program's font: DejaVu Sans, bold, 13 px.
inline QFont ProgramFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// As the program's menus: the desktop's menu font, whatever the window's is.
inline void UseMenuFont(QWidget& menu, const char* className)
{
    QFont font = QApplication::font(className);
    font.setResolveMask(QFont::AllPropertiesResolved);
    menu.setFont(font);
}

// As in the program: a child that fills its corners is not repainted when
// its parent is, nor its parent beneath it.
template <class T> T* Opaque(T* child)
{
    child->setBackgroundRole(QPalette::Button);
    child->setAutoFillBackground(true);
    return child;
}

// Fills what is to be painted of `widget` with the face colour, and gives
// that colour.
inline QColor FillFace(QPainter& painter, const QWidget& widget, const QRegion& region)
{
    const QColor face = widget.palette().color(QPalette::Button);
    for (const QRect& rect : region)
        painter.fillRect(rect, face);
    return face;
}

} // namespace bench
