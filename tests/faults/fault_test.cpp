// SPDX-License-Identifier: MIT
// Faults and odd input on the real main window: a clipboard that another
// program holds, a window that gives no device context, texts as long as an
// edit box takes, texts in other scripts, and pasted texts with a NUL in them.

#include "platform/clipboard.h"
#include "tests/support/window_fixture.h"
#include "tests/support/window_harness.h"
#include "tests/support/window_support.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <optional>

Q_DECLARE_METATYPE(std::optional<TCopyRoute>)

namespace {

using harness::LineEdit;

// The longest text an edit box holds.
constexpr qsizetype Longest = 32767;

QString Repeated(char16_t c, qsizetype count) { return QString(count, QChar(c)); }

// A run of a character, then a tail, 32,767 characters in all.
QString Padded(char16_t pad, const QString& tail)
{
    return Repeated(pad, Longest - tail.size()) + tail;
}

QString WithNuls(const char* text, qsizetype length) { return QString::fromLatin1(text, length); }

// The program's window on a desktop that can refuse it a device context for
// drawing outside a paint, as a window without its native window does.
class TRefusingFormTriangle : public TFormTriangle {
public:
    using TFormTriangle::TFormTriangle;
    bool RefusesDeviceContext = false;

protected:
    bool GivesDeviceContext() const override
    {
        return !RefusesDeviceContext && TFormTriangle::GivesDeviceContext();
    }
};

// A clipboard that another program holds open: it cannot be opened.
class THeldClipboard : public TClipboard {
protected:
    bool Open() override { return false; }
};

} // namespace

class TFaultTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TRefusingFormTriangle> form_;
    THeldClipboard heldClipboard_;

    void ClickInto(TEdit* box) { QTest::mouseClick(box->Widget(), Qt::LeftButton); }

    // Puts the text into the box as a user does: click, select all, paste.
    void Paste(TEdit* box, const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        ClickInto(box);
        QTest::keyClick(box->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box->Widget(), Qt::Key_V, Qt::ControlModifier);
    }

    void PasteAll(const QString& a, const QString& b, const QString& c)
    {
        Paste(form_->EditBoxA, a);
        Paste(form_->EditBoxB, b);
        Paste(form_->EditBoxC, c);
        Settle();
    }

    // Pastes texts that the boxes must hold whole, whatever they are.
    void PasteAllWhole(const QString& a, const QString& b, const QString& c)
    {
        PasteAll(a, b, c);
        QCOMPARE(LineEdit(form_->EditBoxA)->text(), a);
        QCOMPARE(LineEdit(form_->EditBoxB)->text(), b);
        QCOMPARE(LineEdit(form_->EditBoxC)->text(), c);
    }

    void ClickCompute() { QTest::mouseClick(form_->ButtonCompute->Widget(), Qt::LeftButton); }

    // Compute as the user asks for it, and what shows the moment the click
    // has been handled, before any other event runs.
    void ComputeAndExpect(const std::string& verdict, bool accepted)
    {
        ClickCompute();
        QCOMPARE(form_->LabelResult->Caption(), verdict);
        QCOMPARE(ResultText, verdict);
        QCOMPARE(TriangleShown, accepted);
        QVERIFY(RecordedErrors().empty());
    }

    // Asks for the copy by the user's route, or, with none, by the Copy Result
    // item's own click. False when the route needs the Edit menu and it did
    // not open.
    bool AskForCopy(std::optional<TCopyRoute> route)
    {
        if (route)
            return RequestCopy(*form_, *route);
        form_->Copy1->Click();
        return true;
    }

    std::array<oracle::TCorner, 3> ShownCorners() const
    {
        return harness::CornersNow(*form_, SideA, SideB, SideC);
    }

private slots:
    void init()
    {
        ResetUnitState();
        TRefusingFormTriangle* form = nullptr;
        Application->CreateForm(form);
        QVERIFY(form);
        FormTriangle = form;
        form_.reset(form);
        QVERIFY(ShowAndActivate(*form_));
        // Room for the tallest triangle below the controls.
        form_->Window()->resize(500, 400);
        Settle();
    }

    void cleanup()
    {
        SetClipboard(nullptr);
        form_.reset();
        FormTriangle = nullptr;
    }

    // Another program holds the clipboard: the copy changes nothing on it,
    // in any format, and says nothing. Asked for by each of the user's routes,
    // and by the Copy Result item's own click (no route).
    void copyWhileClipboardRefuses_data()
    {
        QTest::addColumn<std::optional<TCopyRoute>>("route");
        QTest::addColumn<QString>("heldText");
        QTest::addColumn<QString>("heldHtml");
        const QString text = QStringLiteral("another program's text");
        const QString html = QStringLiteral("<b>another program's text</b>");
        QTest::newRow("Ctrl+R") << std::optional(TCopyRoute::CtrlR) << text << html;
        QTest::newRow("Edit menu by mouse")
            << std::optional(TCopyRoute::MenuByMouse) << text << html;
        QTest::newRow("Alt+E, R") << std::optional(TCopyRoute::AltER) << text << html;
        QTest::newRow("the item's click, plain text held")
            << std::optional<TCopyRoute>() << QStringLiteral("before") << QString();
    }
    void copyWhileClipboardRefuses()
    {
        QFETCH(std::optional<TCopyRoute>, route);
        QFETCH(QString, heldText);
        QFETCH(QString, heldHtml);
        PasteAll("3", "4", "5");
        ComputeAndExpect("Scalene", true);

        auto* held = new QMimeData;
        held->setText(heldText);
        if (!heldHtml.isEmpty())
            held->setHtml(heldHtml);
        QGuiApplication::clipboard()->setMimeData(held);
        SetClipboard(&heldClipboard_);

        QVERIFY2(AskForCopy(route), "the Edit menu did not open");
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->text(), heldText);
        QCOMPARE(now->html(), heldHtml);
        QVERIFY(RecordedErrors().empty());
        QCOMPARE(form_->LabelResult->Caption(), std::string("Scalene"));
        QVERIFY(TriangleShown);

        // Once the other program lets go, the same request copies.
        SetClipboard(nullptr);
        ShowAndActivate(*form_);
        QVERIFY2(AskForCopy(route), "the Edit menu did not open");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Scalene"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
    }

    // The window gives no device context for Compute's drawing: Compute stops
    // there, the error box tells why, and the verdict is kept but not shown.
    void computeWithoutDeviceContext_data()
    {
        QTest::addColumn<bool>("earlierTriangle");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("first Compute") << false << 5 << 5 << 5 << "Equilateral and Isosceles";
        QTest::newRow("over a shown triangle")
            << true << 5 << 5 << 5 << "Equilateral and Isosceles";
        QTest::newRow("first Compute, scalene") << false << 3 << 4 << 5 << "Scalene";
    }
    void computeWithoutDeviceContext()
    {
        QFETCH(bool, earlierTriangle);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(QString, verdict);
        if (earlierTriangle) {
            PasteAll("3", "4", "5");
            ComputeAndExpect("Scalene", true);
        }
        PasteAll(QString::number(a), QString::number(b), QString::number(c));
        RepaintAll(*form_);
        const QImage before = form_->Shown().copy();
        const QRegion label = harness::LabelArea(*form_);

        form_->RefusesDeviceContext = true;
        ClickCompute();
        QCOMPARE(RecordedErrors().size(), std::size_t { 1 });
        QCOMPARE(RecordedErrors()[0].Title, Application->Title());
        QVERIFY(!Application->Title().empty());
        QCOMPARE(RecordedErrors()[0].Text, std::string("Error creating window device context."));
        QVERIFY(!TriangleShown);
        QCOMPARE(form_->LabelResult->Caption(), std::string());
        QCOMPARE(ResultText, verdict.toStdString());
        QCOMPARE(SideA, a);
        QCOMPARE(SideB, b);
        QCOMPARE(SideC, c);

        // Nothing was drawn: only the emptied label's area may have changed,
        // and the controls, which show their own rendering.
        Settle();
        const QImage after = form_->Shown();
        QCOMPARE(after.size(), before.size());
        QCOMPARE(CheckChildrenShowThemselves(*form_), std::string());
        const QRegion children = harness::ChildArea(*form_);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!label.contains(QPoint(x, y)) && !children.contains(QPoint(x, y))
                    && after.pixel(x, y) != before.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) changed").arg(x).arg(y)));
        if (!earlierTriangle) {
            // No triangle anywhere: no black or white pixel in the band along
            // the bottom where every triangle stands.
            const TShownPixels surface(after);
            const QRect band(0, surface.Height() - 30, surface.Width(), 30);
            QCOMPARE(surface.Count(band, Black), 0);
            QCOMPARE(surface.Count(band, White), 0);
        }

        // A paint brings its own device context; with nothing shown it draws
        // nothing and fails in no way.
        RepaintAll(*form_);
        QCOMPARE(RecordedErrors().size(), std::size_t { 1 });
        QCOMPARE(harness::CheckRepaintedSurface(*form_, false, {}), std::string());

        // The loop went on: the window answers as before once drawing works.
        form_->RefusesDeviceContext = false;
        RecordedErrors().clear();
        ComputeAndExpect(verdict.toStdString(), true);
        Settle();
        QCOMPARE(harness::CheckDrawnAtOnce(*form_, ShownCorners()), std::string());
    }

    // A rejected triple draws nothing, so a missing device context is never
    // asked for.
    void rejectedComputeWithoutDeviceContext()
    {
        PasteAll("0", "4", "5");
        form_->RefusesDeviceContext = true;
        ComputeAndExpect("A out of Range", false);
    }

    // Texts as long as a box takes, each entered by pasting, each judged at
    // once by the integer-text rule.
    void longTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("verdict");
        const QString zeros3 = Padded(u'0', "3"), zeros4 = Padded(u'0', "4"),
                      zeros5 = Padded(u'0', "5");
        QTest::newRow("leading zeros") << zeros3 << zeros4 << zeros5 << "Scalene";
        const QString spaces7 = Padded(u' ', "7");
        QTest::newRow("leading spaces")
            << spaces7 << spaces7 << spaces7 << "Equilateral and Isosceles";
        const QString hex99 = "$" + Padded(u'0', "63").mid(1);
        QTest::newRow("hexadecimal with leading zeros")
            << hex99 << hex99 << hex99 << "Equilateral and Isosceles";
        QTest::newRow("nines overflow") << Repeated(u'9', Longest) << "4"
                                        << "5"
                                        << "A not an integer";
        QTest::newRow("spaces only") << Repeated(u' ', Longest) << "4"
                                     << "5"
                                     << "A not an integer";
        QTest::newRow("letters in B") << "3" << Repeated(u'x', Longest) << "5"
                                      << "B not an integer";
        QTest::newRow("minus zero") << "-" + Padded(u'0', "0").mid(1) << "4"
                                    << "5"
                                    << "A out of Range";
        QTest::newRow("trailing space in C") << "3"
                                             << "4" << Padded(u'0', "5 ") << "C not an integer";
        QTest::newRow("long C out of range") << "3"
                                             << "4" << Padded(u'0', "100") << "C out of Range";
    }
    void longTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QString, verdict);
        PasteAllWhole(a, b, c);
        const bool accepted = oracle::Evaluate(a, b, c).Accepted;
        ComputeAndExpect(verdict.toStdString(), accepted);
        QCOMPARE(SideTextA.size(), static_cast<std::size_t>(a.size()));
        if (accepted) {
            Settle();
            QCOMPARE(harness::CheckDrawnAtOnce(*form_, ShownCorners()), std::string());
        }
    }

    // A paste longer than a box takes: the box keeps what fits, and the
    // verdict is that of the text the box holds.
    void pasteBeyondTheLongest()
    {
        const QString pasted = Repeated(u'0', 39999) + "7";
        PasteAll(pasted, "4", "5");
        const QString kept = LineEdit(form_->EditBoxA)->text();
        QVERIFY(pasted.startsWith(kept));
        QVERIFY(kept.size() >= Longest);
        ComputeAndExpect(oracle::Evaluate(kept, "4", "5").Text, false);
    }

    // Digits and letters of other scripts are no integer texts, typed or pasted.
    void nonLatinTexts_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("Arabic-Indic three") << "\u0663"
                                            << "4"
                                            << "A not an integer";
        QTest::newRow("fullwidth three") << "\uFF13"
                                         << "4"
                                         << "A not an integer";
        QTest::newRow("superscript three") << "\u00B3"
                                           << "4"
                                           << "A not an integer";
        QTest::newRow("Roman numeral three") << "\u2162"
                                             << "4"
                                             << "A not an integer";
        QTest::newRow("CJK three") << "\u4E09"
                                   << "4"
                                   << "A not an integer";
        QTest::newRow("Cyrillic word") << "\u0442\u0440\u0438"
                                       << "4"
                                       << "A not an integer";
        QTest::newRow("Greek beside digits") << "3\u03B3"
                                             << "4"
                                             << "A not an integer";
        QTest::newRow("mathematical bold three") << QString::fromUtf8("\U0001D7D1") << "4"
                                                 << "A not an integer";
        QTest::newRow("no-break space before 3") << "\u00A03"
                                                 << "4"
                                                 << "A not an integer";
        QTest::newRow("figure space after 3") << "3\u2007"
                                              << "4"
                                              << "A not an integer";
        QTest::newRow("accented letter in B") << "3"
                                              << "\u00E94"
                                              << "B not an integer";
        QTest::newRow("Hebrew in B") << "3"
                                     << "\u05D0"
                                     << "B not an integer";
    }
    void nonLatinTexts()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, verdict);
        for (const bool typed : { true, false }) {
            if (typed) {
                // Each character as one key press, as an input method sends it.
                for (auto [box, text] : { std::pair { form_->EditBoxA, a }, { form_->EditBoxB, b },
                         { form_->EditBoxC, QStringLiteral("5") } }) {
                    ClickInto(box);
                    QTest::keyClick(box->Widget(), Qt::Key_A, Qt::ControlModifier);
                    for (qsizetype i = 0; i < text.size(); ++i) {
                        const qsizetype n = text[i].isHighSurrogate() ? 2 : 1;
                        QTest::sendKeyEvent(QTest::Click, box->Widget(), Qt::Key_unknown,
                            text.mid(i, n), Qt::NoModifier);
                        i += n - 1;
                    }
                }
                Settle();
            } else
                PasteAll(a, b, "5");
            QCOMPARE(LineEdit(form_->EditBoxA)->text(), a);
            QCOMPARE(LineEdit(form_->EditBoxB)->text(), b);
            ComputeAndExpect(verdict.toStdString(), false);
        }
    }

    // A NUL ends the text: what follows it counts for nothing.
    void pastedTextWithNul_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("junk after a NUL") << WithNuls("5\0abc", 5) << "5"
                                          << "5"
                                          << "Equilateral and Isosceles";
        QTest::newRow("NUL first") << WithNuls("\0"
                                               "5",
            2) << "5"
                                   << "5"
                                   << "A not an integer";
        QTest::newRow("NUL alone in B") << "5" << WithNuls("\0", 1) << "5"
                                        << "B not an integer";
        QTest::newRow("spaces, NUL, more digits")
            << WithNuls(" 7\0 9", 5) << "7" << WithNuls("$7\0$", 4) << "Equilateral and Isosceles";
        QTest::newRow("several NULs")
            << "3" << WithNuls("4\0\0\0", 4) << WithNuls("5\0 5", 4) << "Scalene";
        QTest::newRow("digits after the NUL would overflow") << WithNuls("1\0"
                                                                         "99999999999",
            13) << "1"
                                                             << "99"
                                                             << "Does not make a triangle";
        QTest::newRow("sign cut off by a NUL") << WithNuls("-\0"
                                                           "5",
            3) << "5"
                                               << "5"
                                               << "A not an integer";
    }
    void pastedTextWithNul()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, c);
        QFETCH(QString, verdict);
        // The boxes keep the NULs; the program must stop at them itself.
        PasteAllWhole(a, b, c);
        ComputeAndExpect(verdict.toStdString(), oracle::Evaluate(a, b, c).Accepted);
        QCOMPARE(SideTextA, a.toStdString());
    }
};

TRIANGLE_WINDOW_TEST_MAIN(TFaultTest)

#include "fault_test.moc"
