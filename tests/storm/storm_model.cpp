// SPDX-License-Identifier: MIT
#include "tests/storm/storm_model.h"

#include "tests/support/side_oracle.h"
#include "tests/support/window_harness.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRegion>
#include <utility>

namespace storm {

// Compares the window after an action with a model of what it should show, and ends the run at the
// first mismatch. Capture has to run before the action and Check after it with that same snapshot,
// because the expected verdict is worked out from the texts the snapshot holds. Check first
// applies the queued focus changes to the model, then the action's effect, and only then compares
// caption, triangle and pixels. The model carries over from one Check to the next, so a skipped
// Check would leave it behind the window.
QRect TChecks::LabelResultRect() const
{
    TFormTriangle& form = *session_.Form;
    // Subtracting the scroll offset turns the label's bounds into client area coordinates: at an
    // offset of (0, 40), a label at y 100 lies at y 60.
    return ToQRect(form.LabelResult->BoundsRect()).translated(-ScrollOffset(form));
}

TBefore TChecks::Capture() const
{
    TFormTriangle& form = *session_.Form;
    TBefore before;
    before.Texts = { harness::LineEdit(form.EditBoxA)->text(),
        harness::LineEdit(form.EditBoxB)->text(), harness::LineEdit(form.EditBoxC)->text() };
    const QImage surface = form.Shown();
    // QImage shares its pixels between plain copies, so copy() is what keeps the snapshot apart
    // from later painting. An area of 1000 x 1000 is still copied; a larger one leaves Surface
    // null, which turns the pixel comparison off.
    if (!surface.isNull() && surface.width() * surface.height() <= 1'000'000)
        before.Surface = surface.copy();
    before.Label = LabelResultRect();
    before.Client = form.ClientWidget()->size();
    before.Scrolled = ScrollOffset(form);
    return before;
}

// Compute has nothing repainted but the verdict label: outside it and the new
// drawing, what the window showed before stays, an earlier triangle included.
// The child controls answer the click themselves; they show their own
// rendering, never the client area's.
void TChecks::CheckNothingElseRepainted(const TBefore& before, bool drew)
{
    TFormTriangle& form = *session_.Form;
    const QImage now = form.Shown();
    // Without a snapshot, or after a change of size, pixels can't be matched one to one, so the
    // child controls go unchecked here too.
    if (before.Surface.isNull() || now.size() != before.Surface.size())
        return;
    if (const std::string problem = CheckChildrenShowThemselves(form); !problem.empty())
        session_.Fail(problem + " (after Compute)");
    // The label's old and new places are both left out, since a new caption may change its bounds.
    QRegion open
        = harness::VisibleArea(form) - before.Label - LabelResultRect() - harness::ChildArea(form);
    // The new triangle's box is left out only when one was accepted; after a refused triple,
    // pixels there must stay as they were. The corners come from model_, so Check has to store the
    // new sides before it calls this.
    if (drew)
        open -= harness::TriangleBox(
            oracle::Corners(model_.A, model_.B, model_.C, now.width(), now.height()));
    for (const QRect& part : open)
        for (int y = part.top(); y <= part.bottom(); ++y) {
            // Rows are read as 32-bit pixels, which both images must therefore hold.
            const auto* was = reinterpret_cast<const QRgb*>(before.Surface.constScanLine(y));
            const auto* is = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            for (int x = part.left(); x <= part.right(); ++x)
                if (was[x] != is[x])
                    session_.Fail("Compute changed pixel (" + std::to_string(x) + ", "
                        + std::to_string(y) + ") outside the verdict label and the new triangle");
        }
}

void TChecks::Check(TEffect effect, const TBefore& before, bool reshown)
{
    TFormTriangle& form = *session_.Form;
    using harness::LineEdit;
    if (QApplication::activePopupWidget())
        session_.Fail("a popup is still open after the action");
    if (!RecordedErrors().empty())
        session_.Fail("an error box came up: \"" + RecordedErrors().front().Text + "\"");

    // The Enter handlers of A and C empty the label; B keeps it; the focus
    // coming back to the same control runs nothing. Every one of them has
    // the whole window repainted.
    bool entered = false;
    // The exchange empties the queue, so a focus change counts for one Check only. This runs
    // before the effect is applied: if an action enters BoxC and then computes, the caption is
    // emptied first and ends up as the verdict.
    for (const int control : std::exchange(focusIns_, {})) {
        if (control == model_.Focus)
            continue;
        model_.Focus = control;
        // The boxes come first in TControlIndex, so this is true for 0 to 2 and false for the two
        // buttons, whose focus moves the model but calls for no full repaint.
        entered = entered || control <= BoxC;
        if (control == BoxA || control == BoxC)
            model_.Caption.clear();
    }

    switch (effect) {
    case TEffect::Compute: {
        ++Computes;
        // The texts from before the action are used, so the expected verdict doesn't depend on
        // anything the program did to the boxes while computing.
        const oracle::TVerdict verdict
            = oracle::Evaluate(before.Texts[0], before.Texts[1], before.Texts[2]);
        ++VerdictCounts[verdict.Text];
        if (!oracle::IsVerdict(ResultText))
            session_.Fail("ResultText \"" + ResultText + "\" is none of the ten verdicts");
        if (ResultText != verdict.Text)
            session_.Fail("ResultText is \"" + ResultText + "\" where the texts give \""
                + verdict.Text + "\"");
        if (form.LabelResult->Caption() != ResultText)
            session_.Fail("after Compute the label shows \"" + form.LabelResult->Caption()
                + "\", not ResultText \"" + ResultText + "\"");
        const std::string texts[] = { before.Texts[0].toStdString(), before.Texts[1].toStdString(),
            before.Texts[2].toStdString() };
        if (SideTextA != texts[0] || SideTextB != texts[1] || SideTextC != texts[2])
            session_.Fail("the stored side texts are not the texts of the boxes");
        model_.Caption = verdict.Text;
        // A refused triple also takes an earlier triangle out of force, although its pixels may
        // stay until the next full repaint.
        model_.Shown = verdict.Accepted;
        if (verdict.Accepted) {
            ++Accepted;
            model_.A = verdict.A;
            model_.B = verdict.B;
            model_.C = verdict.C;
            if (SideA != verdict.A || SideB != verdict.B || SideC != verdict.C)
                session_.Fail("the stored sides are " + std::to_string(SideA) + ", "
                    + std::to_string(SideB) + ", " + std::to_string(SideC));
            // This looks at the surface before anything below can force a repaint, so the drawing
            // must come from Compute itself.
            const std::string drawn = harness::CheckDrawnAtOnce(
                form, harness::CornersNow(form, model_.A, model_.B, model_.C));
            if (!drawn.empty())
                session_.Fail(drawn);
        }
        CheckNothingElseRepainted(before, verdict.Accepted);
        if (const std::string shown = harness::CheckLabelShowsCaption(form, *form.LabelResult);
            !shown.empty())
            session_.Fail(shown + " after Compute");
        break;
    }
    case TEffect::Clear:
        ++Clears;
        // The model's sides keep their old values, which is harmless because they are read only
        // while Shown is true or right after being set.
        model_.Caption.clear();
        model_.Shown = false;
        for (const TEdit* box : { form.EditBoxA, form.EditBoxB, form.EditBoxC })
            if (!LineEdit(box)->text().isEmpty())
                session_.Fail(
                    "after Clear " + box->Name() + " still holds \"" + box->Text() + "\"");
        break;
    case TEffect::Copy: {
        ++Copies;
        const QString held = QGuiApplication::clipboard()->text();
        // The clipboard is held to the label's actual caption; the comparison after the switch
        // then holds that caption to the model.
        if (held != QString::fromStdString(form.LabelResult->Caption()))
            session_.Fail("after the copy the clipboard holds \"" + held.toStdString()
                + "\", the label shows \"" + form.LabelResult->Caption() + "\"");
        break;
    }
    case TEffect::None:
        break;
    }

    // These two comparisons run for every effect. For None they show that the action left the
    // verdict and the triangle alone, apart from a caption emptied by entering BoxA or BoxC.
    if (form.LabelResult->Caption() != model_.Caption)
        session_.Fail("the label shows \"" + form.LabelResult->Caption() + "\" where \""
            + model_.Caption + "\" is due");
    if (TriangleShown != model_.Shown)
        session_.Fail(std::string("TriangleShown is ") + (TriangleShown ? "true" : "false")
            + " where "
            + (model_.Shown ? "the last Compute accepted its triple and no Clear came since"
                            : "no accepted Compute is in force"));
    const QWidget* viewport = form.ClientWidget();
    // Whatever remains of the visible region after taking away the backing store's rectangle has
    // no pixels behind it.
    if (!(viewport->visibleRegion() - QRect(QPoint(), form.Shown().size())).isEmpty())
        session_.Fail(
            "the window shows part of the client area that its backing store does not hold");
    const auto corners = model_.Shown ? harness::CornersNow(form, model_.A, model_.B, model_.C)
                                      : std::array<oracle::TCorner, 3> {};

    // Clear, entering a box, a new size, scrolling and being shown again each
    // have the whole window repainted, by the program or the desktop.
    const bool resized = viewport->size() != before.Client;
    const bool scrolled = ScrollOffset(form) != before.Scrolled;
    // Compute is left out because it repaints only part of the window, so older drawings may
    // rightly remain. This has to come before the forced repaint below, which would hide a repaint
    // the window failed to do.
    if (effect != TEffect::Compute
        && (effect == TEffect::Clear || entered || resized || scrolled || reshown)) {
        const std::string problem = harness::CheckRepaintedSurface(form, model_.Shown, corners);
        if (!problem.empty())
            session_.Fail(problem + " (as the window repainted itself)");
    }

    // Half the time the window is repainted in full and looked at; the other
    // half leaves earlier drawings in place, as a user would see them.
    if (session_.Random.Chance(50)) {
        ++RepaintChecks;
        RepaintAll(form);
        const std::string problem = harness::CheckRepaintedSurface(form, model_.Shown, corners);
        if (!problem.empty())
            session_.Fail(problem);
    }
}

} // namespace storm
