/*
 * Hands out the program's icon without loading its file. MainIcon checks only that the file exists
 * and wraps an engine in a QIcon, which owns it. Drawing, size, name and null queries on that
 * engine all reach one accessor, which makes the real icon once and answers from it.
 */
#include "main_icon.h"

#include <QFile>
#include <QIconEngine>
#include <optional>

namespace {

const QString iconFile = QStringLiteral(":/MAINICON.svg");

// Stands in for the icon made from the file, and makes it on first use.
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
    // A copy taken before first use holds no icon and makes its own later; one taken afterwards
    // shares the icon already made.
    QIconEngine* clone() const override { return new TIconOnFirstUse(*this); }

private:
    QIcon& Icon()
    {
        if (!icon_)
            icon_ = QIcon(iconFile);
        return *icon_;
    }

    std::optional<QIcon> icon_;
};

} // namespace

QIcon MainIcon() { return QFile::exists(iconFile) ? QIcon(new TIconOnFirstUse) : QIcon(); }
