// SPDX-License-Identifier: MIT
#pragma once

// Whether the program and its floor show the same pixels: each scene a
// benchmark measures is compared, pixel for pixel, as the windows' backing
// stores hold it, and the result printed. A scene whose pixels differ is a
// finding about the floor, not a figure: its ratio is left out.

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The pixels the backing store of `widget`'s window holds for `widget`, as
// last painted; null where the store is no image.
inline QImage StoredPixels(const QWidget& widget)
{
    const QWidget* top = widget.window();
    QBackingStore* store = top->backingStore();
    const auto* image = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
    if (!image || image->isNull())
        return {};
    const qreal ratio = image->devicePixelRatio();
    const QRect place(widget.mapTo(top, QPoint()) * ratio, widget.size() * ratio);
    return image->copy(place & image->rect());
}

class TPixelCheck {
public:
    // Compares one scene; true when both show the same pixels.
    bool Compare(const std::string& scene, const QImage& program, const QImage& floor)
    {
        const QImage a = program.convertToFormat(QImage::Format_RGB32);
        const QImage b = floor.convertToFormat(QImage::Format_RGB32);
        long differing = 0;
        QRect where;
        if (a.isNull() || a.size() != b.size()) {
            differing = -1;
        } else {
            for (int y = 0; y < a.height(); ++y) {
                const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* f = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    if (p[x] != f[x]) {
                        ++differing;
                        where |= QRect(x, y, 1, 1);
                    }
                }
            }
        }
        ++scenes_;
        if (differing > 0 && qEnvironmentVariableIsSet("BENCH_PIXELS_SAVE")) {
            // Where they differ, four times as large, for a look.
            const QRect around = where.adjusted(-4, -4, 4, 4);
            const QString folder = qEnvironmentVariable("BENCH_PIXELS_SAVE");
            a.copy(around).scaled(around.size() * 4).save(folder + QStringLiteral("/program.png"));
            b.copy(around).scaled(around.size() * 4).save(folder + QStringLiteral("/floor.png"));
        }
        if (differing == 0)
            return true;
        if (differing < 0)
            differences_.push_back(scene + ": the sizes differ");
        else
            differences_.push_back(scene + ": " + std::to_string(differing)
                + " pixels differ, within " + std::to_string(where.width()) + " x "
                + std::to_string(where.height()) + " at " + std::to_string(where.x()) + ", "
                + std::to_string(where.y()));
        return false;
    }

    bool AllSame() const { return differences_.empty(); }

    void Print(const char* what) const
    {
        if (differences_.empty()) {
            std::printf("pixel check, %s: the program and the floor show the same pixels in all "
                        "%d scenes\n",
                what, scenes_);
        } else {
            std::printf("pixel check, %s: the floor DIFFERS from the program in %zu of %d scenes "
                        "(a finding; those figures are no ratio):\n",
                what, differences_.size(), scenes_);
            for (const std::string& difference : differences_)
                std::printf("  %s\n", difference.c_str());
        }
        std::fflush(stdout);
    }

private:
    int scenes_ = 0;
    std::vector<std::string> differences_;
};

} // namespace bench
