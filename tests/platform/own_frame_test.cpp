// The frame the window draws itself where the compositor leaves it to the
// program: where its parts lie, the caption it shows, what its buttons do.
// On the offscreen platform, in a plain main window of the designed size.

#include "desktop/own_frame.h"

#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTest>
#include <memory>

using TPart = TOwnFrameGeometry::TPart;

Q_DECLARE_METATYPE(TPart)

namespace {

constexpr QSize Designed(418, 227);
const QString LongCaption
    = QStringLiteral("Triangle - sides to shape - by the Triangle makers - build 1");

// A main window with the frame, and a central widget painted red so that what
// the frame covers shows.
class TRed : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

std::unique_ptr<QMainWindow> FramedWindow(const QString& caption)
{
    auto window = std::make_unique<QMainWindow>();
    window->setCentralWidget(new TRed);
    window->setWindowTitle(caption);
    InstallOwnFrame(*window);
    window->resize(Designed);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

QWidget& Frame(QMainWindow& window)
{
    // The frame is the one child that is neither the central widget nor a layout's.
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != window.centralWidget() && child->geometry() == window.rect())
            return *child;
    qFatal("the window has no frame");
}

// The columns of the title bar's caption area that hold any ink.
std::pair<int, int> InkedColumns(const QImage& shot, const QRect& area)
{
    const QRgb background = shot.pixel(area.left(), 1);
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (shot.pixel(x, y) != background) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return { first, last };
}

} // namespace

class OwnFrameTest : public QObject {
    Q_OBJECT

private slots:
    // A window of the designed size, measured by hand: 3-pixel borders, a
    // title bar of 30, buttons of 18 that stand 5 apart and 8 from the right.
    void eachPointIsOnOnePart_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<TPart>("part");
        QTest::newRow("top left corner") << QPoint(0, 0) << TPart::TopLeft;
        QTest::newRow("top left, last pixel") << QPoint(2, 2) << TPart::TopLeft;
        QTest::newRow("top edge") << QPoint(200, 2) << TPart::Top;
        QTest::newRow("top right corner") << QPoint(417, 0) << TPart::TopRight;
        QTest::newRow("left edge") << QPoint(2, 100) << TPart::Left;
        QTest::newRow("right edge") << QPoint(415, 100) << TPart::Right;
        QTest::newRow("bottom edge") << QPoint(200, 224) << TPart::Bottom;
        QTest::newRow("bottom left corner") << QPoint(0, 226) << TPart::BottomLeft;
        QTest::newRow("bottom right corner") << QPoint(417, 226) << TPart::BottomRight;
        QTest::newRow("inside, first column") << QPoint(3, 100) << TPart::Inside;
        QTest::newRow("inside, last column") << QPoint(414, 100) << TPart::Inside;
        QTest::newRow("inside, first row") << QPoint(200, 30) << TPart::Inside;
        QTest::newRow("inside, last row") << QPoint(200, 223) << TPart::Inside;
        QTest::newRow("title, last row") << QPoint(200, 29) << TPart::Title;
        QTest::newRow("title, left end") << QPoint(3, 15) << TPart::Title;
        QTest::newRow("minimise, first pixel") << QPoint(346, 6) << TPart::Minimize;
        QTest::newRow("minimise, last pixel") << QPoint(363, 23) << TPart::Minimize;
        QTest::newRow("between minimise and maximise") << QPoint(366, 15) << TPart::Title;
        QTest::newRow("maximise") << QPoint(378, 15) << TPart::Maximize;
        QTest::newRow("between maximise and close") << QPoint(389, 15) << TPart::Title;
        QTest::newRow("close, first pixel") << QPoint(392, 6) << TPart::Close;
        QTest::newRow("close, last pixel") << QPoint(409, 23) << TPart::Close;
        QTest::newRow("right of close") << QPoint(410, 15) << TPart::Title;
        QTest::newRow("above close") << QPoint(400, 5) << TPart::Title;
        QTest::newRow("below close") << QPoint(400, 24) << TPart::Title;
    }

    void eachPointIsOnOnePart()
    {
        QFETCH(QPoint, point);
        QFETCH(TPart, part);
        QCOMPARE(TOwnFrameGeometry(Designed).PartAt(point), part);
    }

    void theClientAreaKeepsItsPlaceInsideTheMargins()
    {
        const auto window = FramedWindow(LongCaption);
        QVERIFY(window);
        QCOMPARE(window->centralWidget()->geometry().bottom(), 223);
        QCOMPARE(window->centralWidget()->geometry().right(), 414);
        const QImage shot = window->grab().toImage();
        // The frame lies beneath the central widget: all of the widget shows.
        const QRect central = window->centralWidget()->geometry();
        for (int y = central.top(); y <= central.bottom(); ++y)
            for (int x = central.left(); x <= central.right(); x += 37)
                QCOMPARE(QColor(shot.pixel(x, y)), QColor(Qt::red));
        QVERIFY(QColor(shot.pixel(1, 100)) != QColor(Qt::red));
    }

    // A caption too long for the title bar starts at the bar's left and ends in
    // an ellipsis: the program's name stays in sight.
    void aLongCaptionKeepsItsStart()
    {
        const auto window = FramedWindow(LongCaption);
        QVERIFY(window);
        QWidget& frame = Frame(*window);
        const QRect area = TOwnFrameGeometry(Designed).CaptionRect(false);
        QCOMPARE(area, QRect(8, 0, 333, 30));
        const QImage shot = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The caption's first word, as Qt draws it alone at the bar's left.
        const QString name = QStringLiteral("Triangl");
        const int nameWidth = QFontMetrics(frame.font()).horizontalAdvance(name);
        QImage expected(shot.size(), QImage::Format_RGB32);
        expected.fill(shot.pixel(area.left(), 1));
        {
            QPainter painter(&expected);
            painter.setFont(frame.font());
            painter.setPen(frame.palette().color(
                window->isActiveWindow() ? QPalette::Active : QPalette::Disabled,
                QPalette::WindowText));
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, name);
        }
        for (int y = 0; y < 30; ++y)
            for (int x = area.left(); x < area.left() + nameWidth; ++x)
                QCOMPARE(QColor(shot.pixel(x, y)), QColor(expected.pixel(x, y)));

        // It fills the bar to its end, and nothing reaches into the gap before the buttons.
        const auto [first, last] = InkedColumns(shot, area);
        QVERIFY2(first <= area.left() + 2, qPrintable(QString::number(first)));
        QVERIFY2(last >= area.right() - 15, qPrintable(QString::number(last)));
        const int buttons = TOwnFrameGeometry(Designed).ButtonRect(TPart::Minimize).left();
        QCOMPARE(
            InkedColumns(shot, QRect(area.right() + 1, 0, buttons - area.right() - 1, 30)).first,
            -1);
    }

    void aShortCaptionStandsInTheMiddle()
    {
        const auto window = FramedWindow(QStringLiteral("Tri"));
        QVERIFY(window);
        const QImage shot = Frame(*window).grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto [first, last]
            = InkedColumns(shot, TOwnFrameGeometry(Designed).CaptionRect(false));
        QVERIFY(first > 150);
        QVERIFY2(std::abs(first + last - 417) <= 3,
            qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
    }

    void theWholeCaptionIsTheFramesToolTip()
    {
        const auto window = FramedWindow(LongCaption);
        QVERIFY(window);
        QCOMPARE(Frame(*window).toolTip(), LongCaption);
        window->setWindowTitle(QStringLiteral("Another"));
        QCOMPARE(Frame(*window).toolTip(), QStringLiteral("Another"));
    }

    void theButtonsMaximiseRestoreAndClose()
    {
        const auto window = FramedWindow(LongCaption);
        QVERIFY(window);
        QWidget& frame = Frame(*window);
        const TOwnFrameGeometry geometry(frame.size());

        QTest::mouseClick(
            &frame, Qt::LeftButton, {}, geometry.ButtonRect(TPart::Maximize).center());
        QVERIFY(QTest::qWaitFor([&] { return window->isMaximized(); }));
        QTest::mouseClick(&frame, Qt::LeftButton, {},
            TOwnFrameGeometry(frame.size()).ButtonRect(TPart::Maximize).center());
        QVERIFY(QTest::qWaitFor([&] { return !window->isMaximized(); }));

        // A double click on the title does the same.
        QTest::mouseDClick(&frame, Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(QTest::qWaitFor([&] { return window->isMaximized(); }));
        QTest::mouseDClick(&frame, Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(QTest::qWaitFor([&] { return !window->isMaximized(); }));

        // A press on close that is let go elsewhere closes nothing.
        const QPoint close = TOwnFrameGeometry(frame.size()).ButtonRect(TPart::Close).center();
        QTest::mousePress(&frame, Qt::LeftButton, {}, close);
        QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(100, 15));
        QVERIFY(window->isVisible());
        QTest::mouseClick(&frame, Qt::LeftButton, {}, close);
        QVERIFY(!window->isVisible());
    }

    void theMinimiseButtonMinimises()
    {
        const auto window = FramedWindow(LongCaption);
        QVERIFY(window);
        QWidget& frame = Frame(*window);
        QTest::mouseClick(&frame, Qt::LeftButton, {},
            TOwnFrameGeometry(frame.size()).ButtonRect(TPart::Minimize).center());
        QVERIFY(QTest::qWaitFor([&] { return window->isMinimized(); }));
    }

    // Qt draws no frame of its own offscreen, nor under X11 or where the
    // compositor draws it: the window stays as it is.
    void noFrameIsTakenOverWhereQtDrawsNone()
    {
        QMainWindow window;
        window.setCentralWidget(new TRed);
        window.resize(Designed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!TakeOverQtFrame(window, Designed));
        QCOMPARE(window.contentsMargins(), QMargins());
        QCOMPARE(window.centralWidget()->geometry(), QRect(QPoint(0, 0), Designed));
    }
};

QTEST_MAIN(OwnFrameTest)
#include "own_frame_test.moc"
