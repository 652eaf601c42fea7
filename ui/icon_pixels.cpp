// SPDX-License-Identifier: MIT
// Build tool: turns a rendered PNG of the main icon into the raw pixels the
// program carries, so that the program decodes nothing and loads no image or
// icon plugin to show its icon.
//
//   icon_pixels IN.png OUT        OUT: width x height pixels, 32-bit
//                                 0xAARRGGBB each in the machine's byte
//                                 order, rows top to bottom, nothing else

#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels IN.png OUT\n");
        return 2;
    }
    const QImage image
        = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "icon_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    const qint64 rowBytes = qint64(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(image.constScanLine(y));
        if (out.write(row, rowBytes) != rowBytes)
            return 1;
    }
    return out.flush() ? 0 : 1;
}
