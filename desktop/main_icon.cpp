// SPDX-License-Identifier: MIT
#include "desktop/main_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <optional>

namespace {

// The sizes Qt's X11 plugin gives the desktop for a scalable icon.
constexpr int iconSizes[] = { 16, 32, 64, 128 };

QString PixelsFile(int size) { return QStringLiteral(":/MAINICON/%1.argb32").arg(size); }

// Stands in for the icon made from the pixels, and makes it on first use.
class TIconOnFirstUse : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override { return new TIconOnFirstUse(*this); }

private:
    QIcon& Icon()
    {
        if (!icon_) {
            icon_.emplace();
            for (const int size : iconSizes) {
                const QByteArray pixels = QResource(PixelsFile(size)).uncompressedData();
                if (pixels.size() != qsizetype(size) * size * 4)
                    continue;
                // The pixmap converts the pixels into a buffer of its own.
                icon_->addPixmap(
                    QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels.constData()),
                        size, size, qsizetype(size) * 4, QImage::Format_ARGB32)));
            }
        }
        return *icon_;
    }

    std::optional<QIcon> icon_;
};

} // namespace

QIcon MainIcon()
{
    return QResource(PixelsFile(iconSizes[0])).isValid() ? QIcon(new TIconOnFirstUse) : QIcon();
}
