/*
 * Reads three side texts from the edit boxes, has them evaluated, and shows a verdict in a label
 * and, when they form a triangle, its drawing on the window. The compute handler stores the
 * results in the globals below, and painting later redraws from those without reading the boxes
 * again. TriangleShown is the switch between the two: painting draws only while it is true. The
 * published table ties the names in the window description to the members and handlers here.
 */
#include "triangle.h"

#include "clipboard.h"
#include "form_reader.h"
#include "side_evaluation.h"
#include "triangle_geometry.h"

// The constructors here leave this pointer alone; main hands it to Application->CreateForm.
TFormTriangle* FormTriangle = nullptr;

// Static objects are destroyed in the reverse order of their definition.
std::string SideTextA;
std::string SideTextB;
std::string SideTextC;
std::string ResultText;
bool TriangleShown = false;
// Overwritten by every compute, triangle or not, so painting relies on them only while
// TriangleShown is true.
std::int32_t SideA = 0;
std::int32_t SideB = 0;
std::int32_t SideC = 0;

TFormTriangle::TFormTriangle(TComponent* owner)
    : TForm(owner)
{
    ReadDescription("TFORMTRIANGLE", Published());
}

TFormTriangle::TFormTriangle(TComponent* owner, std::string_view description)
    : TForm(owner)
{
    ReadDescriptionText(description, Published());
}

const TPublishedTable& TFormTriangle::Published()
{
    using T = TFormTriangle;
    // Built on the first call and shared by both constructors afterwards. The strings are the
    // lookup names, so renaming a member here must leave its string in step with the window
    // description.
    static const TPublishedTable table = TPublishedTable("TFormTriangle")
                                             .Field("LabelA", &T::LabelA)
                                             .Field("LabelB", &T::LabelB)
                                             .Field("LabelC", &T::LabelC)
                                             .Field("EditBoxA", &T::EditBoxA)
                                             .Field("EditBoxB", &T::EditBoxB)
                                             .Field("EditBoxC", &T::EditBoxC)
                                             .Field("ButtonCompute", &T::ButtonCompute)
                                             .Field("LabelResult", &T::LabelResult)
                                             .Field("ButtonClear", &T::ButtonClear)
                                             .Field("MainMenu1", &T::MainMenu1)
                                             .Field("Edit1", &T::Edit1)
                                             .Field("Copy1", &T::Copy1)
                                             .Handler("ButtonComputeClick", &T::ButtonComputeClick)
                                             .Handler("ButtonClearClick", &T::ButtonClearClick)
                                             .Handler("EditBoxAEnter", &T::EditBoxAEnter)
                                             .Handler("EditBoxBEnter", &T::EditBoxBEnter)
                                             .Handler("EditBoxCEnter", &T::EditBoxCEnter)
                                             .Handler("FormResize", &T::FormResize)
                                             .Handler("ClipResult", &T::ClipResult)
                                             .Handler("FormPaint", &T::FormPaint);
    return table;
}

void TFormTriangle::ButtonComputeClick(TObject*)
{
    // Lowered before the sides are replaced and raised only after a successful drawing, so sides
    // that form no triangle leave later paints with nothing to draw.
    TriangleShown = false;
    LabelResult->SetCaption("");
    ResultText.clear();
    SideTextA = EditBoxA->Text();
    SideTextB = EditBoxB->Text();
    SideTextC = EditBoxC->Text();

    const TEvaluation evaluation = EvaluateSides(SideTextA, SideTextB, SideTextC);
    // Stored before DrawTriangle is called, because it takes the sides from these globals and not
    // from the evaluation.
    SideA = evaluation.Sides.A;
    SideB = evaluation.Sides.B;
    SideC = evaluation.Sides.C;
    ResultText = evaluation.ResultText;

    // Drawn at once, over whatever the window shows; nothing is invalidated,
    // so an earlier drawing stays until its area is next repainted.
    if (evaluation.IsTriangle) {
        DrawTriangle();
        TriangleShown = true;
    }
    LabelResult->SetCaption(ResultText);
}

void TFormTriangle::ButtonClearClick(TObject*)
{
    EditBoxA->SetText("");
    EditBoxB->SetText("");
    EditBoxC->SetText("");
    LabelResult->SetCaption("");
    // The sides and ResultText keep their last values; this flag alone keeps the repaint from
    // drawing the triangle again.
    TriangleShown = false;
    Invalidate();
}

// Only the caption is emptied: TriangleShown stays as it was, so the requested repaint brings a
// shown triangle back.
void TFormTriangle::EditBoxAEnter(TObject*)
{
    LabelResult->SetCaption("");
    Invalidate();
}

// Entering the box of side B keeps the verdict on show.
void TFormTriangle::EditBoxBEnter(TObject*) { Invalidate(); }

void TFormTriangle::EditBoxCEnter(TObject*)
{
    LabelResult->SetCaption("");
    Invalidate();
}

// A resize repaints only the strips it uncovers; the triangle must move to the
// new bottom centre.
void TFormTriangle::FormResize(TObject*) { Invalidate(); }

// The copy takes what the label shows, which may be empty while ResultText
// still holds the last verdict.
void TFormTriangle::ClipResult(TObject*) { Clipboard().SetAsText(LabelResult->Caption()); }

void TFormTriangle::FormPaint(TObject*)
{
    if (TriangleShown)
        DrawTriangle();
}

void TFormTriangle::DrawTriangle()
{
    // Worked out afresh from the current client size on each call, which is how a repaint after a
    // resize puts the triangle in its new place.
    const TTriangleCorners corners
        = TriangleVertices(TTriangleSides { SideA, SideB, SideC }, ClientWidth(), ClientHeight());
    Canvas().Pen.Style = psSolid;
    Canvas().Pen.Width = 2;
    Canvas().Polygon(corners);
}
