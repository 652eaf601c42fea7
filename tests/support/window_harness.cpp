// SPDX-License-Identifier: MIT
#include "tests/support/window_harness.h"

#include "tests/support/window_support.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

namespace harness {

namespace {

    // The pen is two pixels wide with round joins, and a pixel takes the outline
    // when its centre lies within one pixel of it. Around a corner at the integer
    // point (x, y) that is exactly the four pixels x - 1..x by y - 1..y, whatever
    // the edges do: their centres lie sqrt(1/2) away, the next ones sqrt(5/2).
    // Above the apex, the topmost corner, the row y - 2 is never reached: every
    // point of the triangle lies at or below y, 1.5 pixels below those centres.
    // Only pixels that `open` holds are looked at. Returns what is wrong, or nothing.
    std::string CornerProblem(const QImage& surface, const QRegion& open,
        const oracle::TCorner& corner, const char* name, bool clearAbove, const char* when)
    {
        const auto at = [&](std::int64_t x, std::int64_t y) -> std::optional<QRgb> {
            if (x < 0 || y < 0 || x >= surface.width() || y >= surface.height())
                return std::nullopt;
            const QPoint p(static_cast<int>(x), static_cast<int>(y));
            if (!open.contains(p))
                return std::nullopt;
            return surface.pixel(p);
        };
        const auto where = [&](std::int64_t x, std::int64_t y) {
            return std::string("(") + std::to_string(x) + ", " + std::to_string(y) + ")";
        };
        for (std::int64_t y = corner.Y - 1; y <= corner.Y; ++y)
            for (std::int64_t x = corner.X - 1; x <= corner.X; ++x)
                if (const auto pixel = at(x, y); pixel && *pixel != Black)
                    return std::string("the ") + name + " " + where(corner.X, corner.Y)
                        + ": its outline pixel " + where(x, y) + " is not black " + when;
        if (clearAbove)
            for (std::int64_t x = corner.X - 2; x <= corner.X + 1; ++x)
                if (const auto pixel = at(x, corner.Y - 2); pixel && *pixel == Black)
                    return std::string("the ") + name + " " + where(corner.X, corner.Y)
                        + ": the pixel " + where(x, corner.Y - 2) + " above it is black " + when;
        return {};
    }

    // Where a triangle with these corners has an inside that the two-pixel outline
    // cannot reach: its incentre, when the incircle is wide enough.
    std::optional<QPoint> DeepInside(const std::array<oracle::TCorner, 3>& p)
    {
        const auto length = [](const oracle::TCorner& u, const oracle::TCorner& v) {
            return std::hypot(static_cast<double>(u.X - v.X), static_cast<double>(u.Y - v.Y));
        };
        const double a = length(p[1], p[2]), b = length(p[0], p[2]), c = length(p[0], p[1]);
        const double perimeter = a + b + c;
        const double twiceArea = std::abs(static_cast<double>(
            (p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y)));
        if (perimeter <= 0 || twiceArea / perimeter < 3.0)
            return std::nullopt;
        const double x = (a * static_cast<double>(p[0].X) + b * static_cast<double>(p[1].X)
                             + c * static_cast<double>(p[2].X))
            / perimeter;
        const double y = (a * static_cast<double>(p[0].Y) + b * static_cast<double>(p[1].Y)
                             + c * static_cast<double>(p[2].Y))
            / perimeter;
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

} // namespace

QLineEdit* LineEdit(const TEdit* box) { return qobject_cast<QLineEdit*>(box->Widget()); }

QRegion LabelArea(const TFormTriangle& form)
{
    const QPoint offset = ScrollOffset(form);
    QRegion labels;
    for (const TLabel* label : { form.LabelA, form.LabelB, form.LabelC, form.LabelResult })
        labels += ToQRect(label->BoundsRect()).translated(-offset);
    return labels;
}

QRegion ChildArea(const TFormTriangle& form)
{
    QRegion children;
    for (const TEdit* box : { form.EditBoxA, form.EditBoxB, form.EditBoxC })
        children += box->Widget()->geometry();
    for (const TButton* button : { form.ButtonCompute, form.ButtonClear })
        children += button->Widget()->geometry();
    return children;
}

QRegion VisibleArea(const TForm& form)
{
    return form.ClientWidget()->visibleRegion() & QRect(QPoint(), form.Shown().size());
}

std::array<oracle::TCorner, 3> CornersNow(
    const TForm& form, std::int64_t a, std::int64_t b, std::int64_t c)
{
    const QWidget* viewport = form.ClientWidget();
    return oracle::Corners(a, b, c, viewport->width(), viewport->height());
}

QRect TriangleBox(const std::array<oracle::TCorner, 3>& corners)
{
    std::int64_t left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
    for (const auto& p : corners) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    return QRect(QPoint(static_cast<int>(left - 2), static_cast<int>(top - 2)),
        QPoint(static_cast<int>(right + 2), static_cast<int>(bottom + 2)));
}

std::string CheckRepaintedSurface(
    const TFormTriangle& form, bool shown, const std::array<oracle::TCorner, 3>& corners)
{
    const QImage surface = form.Shown();
    if (surface.isNull())
        return {};
    if (std::string problem = CheckChildrenShowThemselves(form); !problem.empty())
        return problem;
    const QRegion labels = LabelArea(form);
    const QRect box = shown ? TriangleBox(corners) : QRect();

    // What the window does not show is not painted; it stays due for painting.
    // The child controls were checked above.
    const QRegion visible = VisibleArea(form) - ChildArea(form);
    // Millions of pixels after every action: the inner loop is kept plain.
    bool faceKnown = false;
    QRgb face = 0;
    for (const QRect& part : visible) {
        const int left = part.left(), right = part.right();
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
            for (int x = left; x <= right; ++x) {
                const QRgb pixel = row[x];
                if (pixel == face && faceKnown)
                    continue;
                if (box.contains(x, y) || labels.contains(QPoint(x, y)))
                    continue;
                const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y)
                    + ") of the " + std::to_string(surface.width()) + " x "
                    + std::to_string(surface.height()) + " client area";
                if (pixel == Black || pixel == White)
                    return where + " is " + (pixel == Black ? "black" : "white")
                        + (shown ? " outside the shown triangle" : " while no triangle is shown");
                if (faceKnown)
                    return where + " has colour " + QString::number(pixel, 16).toStdString()
                        + ", not the window's " + QString::number(face, 16).toStdString();
                face = pixel;
                faceKnown = true;
            }
        }
    }
    if (!shown)
        return {};

    const char* names[] = { "left corner", "right corner", "apex" };
    const QRegion open = visible - labels;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (auto problem
            = CornerProblem(surface, open, corners[i], names[i], i == 2, "after a repaint");
            !problem.empty())
            return problem;
    }
    // The outline is two pixels wide: along the base, on the bottom row and the
    // one above it.
    if (const std::int64_t baseLength = corners[1].X - corners[0].X; baseLength >= 4) {
        const QPoint middle(
            static_cast<int>(corners[0].X + baseLength / 2), static_cast<int>(corners[0].Y));
        for (const QPoint p : { middle, middle - QPoint(0, 1) }) {
            if (visible.contains(p) && !labels.contains(p) && surface.pixel(p) != Black)
                return "the base's outline at (" + std::to_string(p.x()) + ", "
                    + std::to_string(p.y()) + ") is not black: the outline is not two pixels wide";
        }
    }
    if (const auto inside = DeepInside(corners);
        inside && visible.contains(*inside) && !labels.contains(*inside)) {
        if (surface.pixel(*inside) != White)
            return "the inside at (" + std::to_string(inside->x()) + ", "
                + std::to_string(inside->y()) + ") is not white after a repaint";
    }
    return {};
}

std::string CheckDrawnAtOnce(
    const TFormTriangle& form, const std::array<oracle::TCorner, 3>& corners)
{
    const QImage surface = form.Shown();
    if (surface.isNull())
        return {};
    if (std::string problem = CheckChildrenShowThemselves(form); !problem.empty())
        return problem;
    // The drawing leaves out the child windows; the labels are repainted over it.
    const QRegion open = VisibleArea(form) - LabelArea(form) - ChildArea(form);
    const char* names[] = { "left corner", "right corner", "apex" };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // An earlier drawing may still show above the new apex.
        if (auto problem
            = CornerProblem(surface, open, corners[i], names[i], false, "right after Compute");
            !problem.empty())
            return problem;
    }
    return {};
}

std::string CheckLabelShowsCaption(const TFormTriangle& form, const TLabel& label)
{
    const QImage surface = form.Shown();
    if (surface.isNull())
        return {};
    const QRect bounds = ToQRect(label.BoundsRect()).translated(-ScrollOffset(form));
    const QRegion seen = (VisibleArea(form) - ChildArea(form)) & bounds;
    const QRgb face = QGuiApplication::palette().color(QPalette::Button).rgb();
    for (const QRect& part : seen)
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (surface.pixel(x, y) == White)
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y)
                        + ") of the label \"" + label.Caption() + "\" is white";

    // Ink: darker than halfway from the face colour to black.
    const auto ink = [&](QRgb pixel) { return qGray(pixel) < qGray(face) / 2; };
    const QString caption = QString::fromStdString(label.Caption());
    const QFontMetrics metrics(form.Font());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i].isSpace())
            continue;
        // A glyph may reach a pixel past its advance on either side.
        const int left = bounds.left() + metrics.horizontalAdvance(caption.left(i)) - 1;
        const int right = bounds.left() + metrics.horizontalAdvance(caption.left(i + 1));
        const QRect cell(QPoint(left, bounds.top()), QPoint(right, bounds.bottom()));
        if (!(QRegion(cell) - seen).isEmpty())
            continue; // hidden at least in part: anything may show there
        bool inked = false;
        for (int y = cell.top(); y <= cell.bottom() && !inked; ++y)
            for (int x = cell.left(); x <= cell.right() && !inked; ++x)
                inked = ink(surface.pixel(x, y));
        if (!inked)
            return "the label \"" + label.Caption() + "\" shows no ink for its character "
                + std::to_string(i + 1) + " ('" + caption.mid(i, 1).toStdString() + "') in columns "
                + std::to_string(cell.left()) + " to " + std::to_string(cell.right());
    }
    return {};
}

} // namespace harness
