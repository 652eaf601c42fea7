// The second floor of the start-up: the program's window built in bare Qt with
// the program's own parts, as the program puts them together: a main window in
// the program's font (DejaVu Sans, bold, 13 px), its menu bar and menu in the
// desktop's menu font, a scroll area as the client area with its bars off,
// three line edits and two push buttons at the program's places, filling their
// corners, and the four labels painted as text on the client area. Its Copy
// Result (Ctrl+R) puts a fixed text on the clipboard, so that
// bench/response/ can hold the program's against it.

#include "floor_parts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

namespace {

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
        // The verdict's label is empty at start-up, one space wide.
        const char* letters[] = { "A", "B", "C", "" };
        const QPoint places[] = { { 48, 40 }, { 48, 72 }, { 48, 104 }, { 176, 72 } };
        for (int i = 0; i < 4; ++i) {
            const QString text = QString::fromLatin1(letters[i]);
            const QRect rect(places[i],
                QSize(metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral(" ") : text),
                    metrics.height()));
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        }
        return true;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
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
    for (int i = 0; i < 3; ++i)
        bench::Opaque(new QLineEdit(area))->setGeometry(72, 32 + 32 * i, 65, 24);
    bench::Opaque(new QPushButton(QStringLiteral("Compute"), area))->setGeometry(176, 32, 75, 25);
    bench::Opaque(new QPushButton(QStringLiteral("Clear"), area))->setGeometry(288, 32, 75, 25);
    window.setCentralWidget(client);

    window.resize(418, 227);
    window.show();
    return QApplication::exec();
}
