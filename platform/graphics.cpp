// SPDX-License-Identifier: MIT
#include "platform/graphics.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

// The low byte is red: 0x00FF8000 becomes QColor(0, 128, 255). The two system colours are looked
// up on each call, so a colour kept from before a palette change is out of date.
QColor QtColor(TColor color)
{
    switch (color) {
    case clBtnFace:
        return QGuiApplication::palette().color(QPalette::Button);
    case clWindowText:
        return QGuiApplication::palette().color(QPalette::WindowText);
    default:
        return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
            static_cast<int>((color >> 16) & 0xFF));
    }
}

void PaintPolygon(QPainter& painter, const QPolygon& points, const QPen& pen, const QBrush& brush)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    // A painter keeps its mode between calls, so an earlier one would otherwise decide how this
    // polygon blends.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPolygon(points);
}
