// SPDX-License-Identifier: MIT
// The second floor of the start-up: the program's window built in bare Qt with
// the program's own parts, as the program puts them together: a main window in
// the program's font (DejaVu Sans, bold, 13 px), its menu bar and menu in the
// desktop's menu font, a scroll area as the client area with its bars off,
// three line edits and two push buttons at the program's places, filling their
// corners, and the four labels painted as text on the client area, each listed
// among the client area's accessible objects as static text; the window
// icon, the program's own pixels at the sizes a desktop asks for, read from
// the build's files only when something first asks for it, as the program
// reads its own (offscreen nothing does). Its Copy
// Result (Ctrl+R) puts a fixed text on the clipboard, so that
// bench/response/ can hold the program's against it.

#include "bench/startup/floor_accessibility.h"
#include "bench/support/floor_parts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <optional>

namespace {

// The icon made from the pixel files on first use.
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
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override { return new TIconOnFirstUse(*this); }

private:
    QIcon& Icon()
    {
        if (!icon_) {
            icon_.emplace();
            for (const int size : { 16, 32, 64, 128 }) {
                QFile file(QStringLiteral(FLOOR_ICON_DIR "/%1.argb32").arg(size));
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray pixels = file.readAll();
                if (pixels.size() != qsizetype(size) * size * 4)
                    continue;
                icon_->addPixmap(
                    QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels.constData()),
                        size, size, qsizetype(size) * 4, QImage::Format_ARGB32)));
            }
        }
        return *icon_;
    }

    std::optional<QIcon> icon_;
};

class TClient : public QAbstractScrollArea {
public:
    TClient()
    {
        setFrameShape(QFrame::NoFrame);
        // As the program's: the client area takes no focus, the first edit box does.
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        viewport()->setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return QAbstractScrollArea::viewportEvent(event);
        QPainter painter(viewport());
        bench::FillFace(painter, *this, static_cast<QPaintEvent*>(event)->region());
        const QFontMetrics metrics(font());
        painter.setPen(palette().color(QPalette::WindowText));
        for (int i = 0; i < LabelCount; ++i) {
            const QString text = QString::fromLatin1(Letters[i]);
            painter.drawText(
                LabelRect(metrics, i), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
        return true;
    }

public:
    // The verdict's label is empty at start-up, one space wide.
    static constexpr int LabelCount = 4;
    static constexpr const char* Letters[LabelCount] = { "A", "B", "C", "" };

    static QRect LabelRect(const QFontMetrics& metrics, int i)
    {
        const QPoint places[LabelCount] = { { 48, 40 }, { 48, 72 }, { 48, 104 }, { 176, 72 } };
        const QString text = QString::fromLatin1(Letters[i]);
        return { places[i],
            QSize(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text),
                metrics.height()) };
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(new TIconOnFirstUse));
    QMainWindow window;
    window.setFont(bench::ProgramFont());
    auto* bar = new QMenuBar(&window);
    bench::UseMenuFont(*bar, "QMenuBar");
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    bench::UseMenuFont(*edit, "QMenu");
    // Copy Result puts a text as long as a verdict on the clipboard.
    edit->addAction(QStringLiteral("Copy &Result"), QKeySequence(Qt::CTRL | Qt::Key_R),
        [] { QGuiApplication::clipboard()->setText(QStringLiteral("Scalene")); });
    window.setMenuBar(bar);

    auto* client = new TClient;
    QWidget* area = client->viewport();
    QLineEdit* edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = bench::Opaque(new QLineEdit(area));
        edits[i]->setGeometry(72, 32 + 32 * i, 65, 24);
    }
    bench::Opaque(new QPushButton(QStringLiteral("Compute"), area))->setGeometry(176, 32, 75, 25);
    bench::Opaque(new QPushButton(QStringLiteral("Clear"), area))->setGeometry(288, 32, 75, 25);
    window.setCentralWidget(client);
    const QFontMetrics metrics(bench::ProgramFont());
    for (int i = 0; i < TClient::LabelCount; ++i)
        bench::DescribePaintedLabel(*area, TClient::LabelRect(metrics, i),
            QString::fromLatin1(TClient::Letters[i]), i < 3 ? edits[i] : nullptr);

    window.resize(418, 227);
    window.show();
    return QApplication::exec();
}
