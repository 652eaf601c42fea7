// SPDX-License-Identifier: MIT
// What the window does: the verdict, the triangle drawn at once and again on
// every repaint, the drawings that stay until their area is repainted, Clear,
// the Enter handlers and the copy. What happens when the desktop refuses is
// the fault tests' part.

#include "platform/clipboard.h"
#include "tests/support/window_fixture.h"

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>

namespace {

// Where the geometry puts the corners, worked out by hand for the sides used
// here: left corner, right corner, apex, relative to (W div 2, H - 1).
struct TExpectedTriangle {
    int Right;
    int ApexX;
    int ApexY;
};

// 99, 99, 99: apex above x = 49.5, rounded to the even 50, height 85.7 -> 86.
constexpr TExpectedTriangle Equilateral99 { 99, 50, 86 };
// 48, 64, 80: right angle at the left corner, apex straight above it.
constexpr TExpectedTriangle Right486480 { 48, 0, 64 };

// The triangle's outline and inside where they must be, at the client size
// of the moment.
void ExpectTriangle(const TShownWindow& window, const TExpectedTriangle& t)
{
    TShownPixels surface(window.form->Shown());
    const int mid = window.form->ClientWidth() / 2;
    const int base = window.form->ClientHeight() - 1;
    QVERIFY2(surface.Near(mid, base, Black), "left corner");
    QVERIFY2(surface.Near(mid + t.Right, base, Black), "right corner");
    QVERIFY2(surface.Near(mid + t.ApexX, base - t.ApexY, Black), "apex");
    // The centroid is inside, and white.
    const int cx = (mid + mid + t.Right + mid + t.ApexX) / 3;
    const int cy = (base + base + base - t.ApexY) / 3;
    QCOMPARE(surface.At(cx, cy), White);
}

// No triangle anywhere: no black or white pixel in the band along the bottom
// where every triangle stands.
void ExpectNoTriangle(const TShownWindow& window)
{
    TShownPixels surface(window.form->Shown());
    const QRect band(0, surface.Height() - 30, surface.Width(), 30);
    QCOMPARE(surface.Count(band, Black), 0);
    QCOMPARE(surface.Count(band, White), 0);
}

bool BlackAround(const TShownWindow& window, int x, int y)
{
    return TShownPixels(window.form->Shown()).Near(x, y, Black);
}

} // namespace

class WindowBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void computeShowsTheVerdictAndDrawsAtOnce()
    {
        TShownWindow window;
        window.Compute("99", "99", "99");
        QCOMPARE(window.form->LabelResult->Caption(), std::string("Equilateral and Isosceles"));
        QVERIFY(TriangleShown);
        QCOMPARE(ResultText, std::string("Equilateral and Isosceles"));
        QCOMPARE((std::array { SideA, SideB, SideC }), (std::array { 99, 99, 99 }));
        ExpectTriangle(window, Equilateral99);
        // Outside the triangle: the window's face colour.
        TShownPixels surface(window.form->Shown());
        const QRgb face = QGuiApplication::palette().color(QPalette::Button).rgb();
        QCOMPARE(
            surface.At(window.form->ClientWidth() / 2 - 10, window.form->ClientHeight() - 1), face);

        window.RepaintAll();
        ExpectTriangle(window, Equilateral99);
    }

    void theSmallestTrianglesAreDrawnToo_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("apexX");
        QTest::addColumn<int>("apexY");
        QTest::newRow("3, 4, 5") << "3"
                                 << "4"
                                 << "5" << 3 << 0 << 4;
        QTest::newRow("flat 1, 2, 3: along the bottom row") << "1"
                                                            << "2"
                                                            << "3" << 1 << -2 << 0;
        QTest::newRow("flat 3, 4, 7") << "3"
                                      << "4"
                                      << "7" << 3 << -4 << 0;
    }

    void theSmallestTrianglesAreDrawnToo()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(int, right);
        QFETCH(int, apexX);
        QFETCH(int, apexY);
        TShownWindow window;
        window.Compute(a.toStdString(), b.toStdString(), c.toStdString());
        QVERIFY(TriangleShown);
        for (int pass = 0; pass < 2; ++pass) {
            const int mid = window.form->ClientWidth() / 2;
            const int base = window.form->ClientHeight() - 1;
            QVERIFY(BlackAround(window, mid, base));
            QVERIFY(BlackAround(window, mid + right, base));
            QVERIFY(BlackAround(window, mid + apexX, base - apexY));
            // Nothing above the apex, up to the verdict label.
            TShownPixels surface(window.form->Shown());
            const int top = window.form->LabelResult->BoundsRect().Bottom() + 1;
            QCOMPARE(surface.Count(QRect(mid - 10, top, 20, base - apexY - 2 - top), Black), 0);
            window.RepaintAll();
        }
    }

    void aResizeMovesTheTriangleToTheNewBottomCentre()
    {
        TShownWindow window;
        window.Compute("48", "64", "80");
        const int oldMid = window.form->ClientWidth() / 2;
        const int oldBase = window.form->ClientHeight() - 1;
        window.ResizeClient(700, 400);
        QCOMPARE(window.form->ClientWidth(), 700);
        ExpectTriangle(window, Right486480);
        // Gone from where it was.
        QVERIFY(!BlackAround(window, oldMid + 24, oldBase));
    }

    void aRejectedTripleLeavesTheOldDrawingUntilARepaint()
    {
        TShownWindow window;
        window.Compute("99", "99", "99");
        window.Compute("0", "4", "5");
        QCOMPARE(window.form->LabelResult->Caption(), std::string("A out of Range"));
        QVERIFY(!TriangleShown);
        // Still on the screen outside the label.
        ExpectTriangle(window, Equilateral99);

        // Entering a box repaints the whole window: now it is gone, for good.
        QTest::mouseClick(window.form->EditBoxB->Widget(), Qt::LeftButton);
        TShownWindow::Settle();
        ExpectNoTriangle(window);
        window.RepaintAll();
        ExpectNoTriangle(window);
    }

    void twoAcceptedTriplesBothShowUntilTheNextRepaint()
    {
        TShownWindow window;
        window.Compute("48", "64", "80");
        window.Compute("99", "99", "99");
        const int mid = window.form->ClientWidth() / 2;
        const int base = window.form->ClientHeight() - 1;
        // The first one's apex stands left of the second's outline, uncovered.
        QVERIFY(BlackAround(window, mid, base - 64));
        ExpectTriangle(window, Equilateral99);
        window.RepaintAll();
        QVERIFY(!BlackAround(window, mid, base - 64));
        ExpectTriangle(window, Equilateral99);
    }

    void theLabelIsPaintedOverTheTriangleOnARepaint()
    {
        TShownWindow window;
        // A window so low that the triangle reaches the verdict label.
        window.ResizeClient(420, 140);
        window.Compute("99", "99", "99");
        window.RepaintAll();
        const TRect label = window.form->LabelResult->BoundsRect();
        TShownPixels surface(window.form->Shown());
        const QRect inside = ToQRect(label);
        QCOMPARE(surface.Count(inside, White), 0);
        // Just below the label the triangle shows.
        QVERIFY(surface.Count(QRect(label.Left, label.Bottom() + 1, label.Width, 8), White) > 0);
    }

    // Compute empties the verdict and sets it again: the same verdict leaves
    // the label as it was, and a triangle drawn over it still goes under it.
    void aComputeThatShowsTheSameVerdictAgainShowsWhatARepaintWould()
    {
        const struct {
            int Width, Height;
        } sizes[] = { { 418, 227 }, { 420, 140 }, { 420, 100 } };
        for (const auto& size : sizes) {
            TShownWindow window;
            window.ResizeClient(size.Width, size.Height);
            window.Compute("99", "99", "99");
            window.Compute("99", "99", "99");
            const QImage computed = window.form->Shown().copy();
            window.RepaintAll();
            QCOMPARE(computed, window.form->Shown());
            QCOMPARE(TShownPixels(computed).Count(
                         ToQRect(window.form->LabelResult->BoundsRect()), White),
                0);
        }
    }

    void aClientAreaSmallerThanTheTriangleIsClippedAndNeverCoversTheControls()
    {
        TShownWindow window;
        window.ResizeClient(150, 60);
        window.Compute("99", "99", "99");
        window.RepaintAll();
        const int mid = window.form->ClientWidth() / 2;
        const int base = window.form->ClientHeight() - 1;
        QVERIFY(BlackAround(window, mid, base));
        // The boxes and buttons are windows of their own; the drawing under
        // them never reaches the screen.
        QWidget* box = window.form->EditBoxA->Widget();
        const QImage onScreen = box->grab().toImage();
        QVERIFY(onScreen.pixel(box->width() / 2, box->height() / 2) != Black);
        QCOMPARE(CheckChildrenShowThemselves(*window.form), std::string());
        // Nor does Compute's own drawing, made outside a paint.
        window.Compute("99", "99", "99");
        QVERIFY(BlackAround(window, mid, base));
        QCOMPARE(CheckChildrenShowThemselves(*window.form), std::string());
    }

    void enteringTheBoxesOfAOrCEmptiesTheLabelButNotB_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("label");
        QTest::newRow("A") << "A"
                           << "";
        QTest::newRow("B") << "B"
                           << "Scalene";
        QTest::newRow("C") << "C"
                           << "";
    }

    void enteringTheBoxesOfAOrCEmptiesTheLabelButNotB()
    {
        QFETCH(QString, box);
        QFETCH(QString, label);
        TShownWindow window;
        window.Compute("48", "64", "80");
        QCOMPARE(window.form->LabelResult->Caption(), std::string("Scalene"));
        // Reach the box from the Compute button, as a user's click would.
        TEdit* edit = box == "A" ? window.form->EditBoxA
            : box == "B"         ? window.form->EditBoxB
                                 : window.form->EditBoxC;
        QTest::mouseClick(edit->Widget(), Qt::LeftButton);
        TShownWindow::Settle();
        QCOMPARE(window.form->LabelResult->Caption(), label.toStdString());
        QVERIFY(TriangleShown);
        QCOMPARE(ResultText, std::string("Scalene"));
        ExpectTriangle(window, Right486480);

        window.form->ClipResult(nullptr);
        QCOMPARE(Clipboard().AsText(), label.toStdString());
    }

    void clearEmptiesEverythingForGood()
    {
        TShownWindow window;
        window.Compute("99", "99", "99");
        QTest::mouseClick(window.form->ButtonClear->Widget(), Qt::LeftButton);
        TShownWindow::Settle();
        for (TEdit* box : { window.form->EditBoxA, window.form->EditBoxB, window.form->EditBoxC })
            QVERIFY(box->Text().empty());
        QVERIFY(window.form->LabelResult->Caption().empty());
        QVERIFY(!TriangleShown);
        // What Compute stored stays; only the visible texts are cleared.
        QCOMPARE(ResultText, std::string("Equilateral and Isosceles"));
        QCOMPARE(SideA, 99);
        // The focus stays on the button.
        QCOMPARE(QApplication::focusWidget(), window.form->ButtonClear->Widget());
        ExpectNoTriangle(window);
        window.ResizeClient(500, 300);
        ExpectNoTriangle(window);
        window.form->ClipResult(nullptr);
        QCOMPARE(Clipboard().AsText(), std::string());
    }

    void repaintsDrawTheLastComputedTriangleWhateverTheBoxesSay()
    {
        TShownWindow window;
        window.Compute("99", "99", "99");
        window.form->EditBoxA->SetText("3");
        window.form->EditBoxB->SetText("x");
        window.RepaintAll();
        ExpectTriangle(window, Equilateral99);
    }

    void theSameTripleTwiceDrawsTheSameTriangle()
    {
        TShownWindow window;
        window.Compute("99", "99", "99");
        const QImage first = window.form->Shown().copy();
        window.Compute("99", "99", "99");
        QCOMPARE(window.form->LabelResult->Caption(), std::string("Equilateral and Isosceles"));
        QCOMPARE(window.form->Shown(), first);
    }

    void copyTakesTheLabelAsPlainTextAlone()
    {
        TShownWindow window;
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>someone else's</b>"));
        mime->setData(QStringLiteral("application/x-other"), "data");
        QGuiApplication::clipboard()->setMimeData(mime);

        window.Compute("5", "5", "5");
        QVERIFY(RequestCopy(*window.form, TCopyRoute::CtrlR));
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->text(), QStringLiteral("Equilateral and Isosceles"));
        QVERIFY(!now->hasHtml());
        QVERIFY(!now->hasFormat(QStringLiteral("application/x-other")));
    }

    void copyRightAfterStartUpPutsAnEmptyText()
    {
        TShownWindow window;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        window.form->Copy1->Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }
};

TRIANGLE_WINDOW_TEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
