// SPDX-License-Identifier: MIT
#include "ui/triangle.h"

#include "evaluation/side_evaluation.h"
#include "evaluation/triangle_geometry.h"
#include "platform/clipboard.h"
#include "ui/build_tag.h"

#include <functional>
#include <variant>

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

namespace {

// The window's design, one row a component, in the order the window makes
// them, which is also the order the labels are painted in. Places and sizes are
// pixels of the design at its PixelsPerInch; the form scales them to the
// screen. Each event names the handler it runs.
using T = TFormTriangle;
using THandler = void (T::*)(TObject*);
// The form's field that holds a component of class C.
template <class C> using TField = C* T::*;

struct TLabelRow {
    TField<TLabel> Field;
    const char* Name;
    TRect Bounds;
    const char* Caption;
    // The edit box that the label names, or none.
    TField<TEdit> FocusControl;
};

struct TEditRow {
    TField<TEdit> Field;
    const char* Name;
    TRect Bounds;
    int TabOrder;
    THandler OnEnter;
};

struct TButtonRow {
    TField<TButton> Field;
    const char* Name;
    TRect Bounds;
    const char* Caption;
    int TabOrder;
    THandler OnClick;
};

struct TMainMenuRow {
    TField<TMainMenu> Field;
    const char* Name;
};

// An item of the menu bar of the main menu above it, or of the item `Parent`.
struct TMenuItemRow {
    TField<TMenuItem> Field;
    const char* Name;
    TField<TMenuItem> Parent;
    const char* Caption;
    TShortCut ShortCut;
    THandler OnClick;
};

using TRow = std::variant<TLabelRow, TEditRow, TButtonRow, TMainMenuRow, TMenuItemRow>;

// The caption is a title, the makers' notice and the build tag, short enough to
// read whole at the designed width in the common title bars. Qt's own frame is
// the narrowest: it centres the caption by its width in the application's font,
// draws it in a 14-pixel one and cuts it at both ends, which leaves about 248
// pixels where the application's font is 13 pixels high, and less where it is
// smaller (Qt 6.8 on weston).
const TFormDesign FormDesign {
    .Frame = { 322, 229, 418, 227 },
    .Caption = "Triangle by us " TRIANGLE_BUILD_TAG,
    .PixelsPerInch = 96,
    .FontName = "DejaVu Sans",
    .FontHeight = -13,
    .FontBold = true,
};

const TRow ComponentRows[] = {
    TLabelRow { &T::LabelA, "LabelA", { 48, 40, 11, 16 }, "A", &T::EditBoxA },
    TLabelRow { &T::LabelB, "LabelB", { 48, 72, 11, 16 }, "B", &T::EditBoxB },
    TLabelRow { &T::LabelC, "LabelC", { 48, 104, 11, 16 }, "C", &T::EditBoxC },
    TLabelRow { &T::LabelResult, "LabelResult", { 176, 72, 5, 16 }, "", nullptr },
    TEditRow { &T::EditBoxA, "EditBoxA", { 72, 32, 65, 24 }, 0, &T::EditBoxAEnter },
    TEditRow { &T::EditBoxB, "EditBoxB", { 72, 64, 65, 24 }, 1, &T::EditBoxBEnter },
    TEditRow { &T::EditBoxC, "EditBoxC", { 72, 96, 65, 24 }, 2, &T::EditBoxCEnter },
    TButtonRow { &T::ButtonCompute, "ButtonCompute", { 176, 32, 75, 25 }, "Compute", 3,
        &T::ButtonComputeClick },
    TButtonRow {
        &T::ButtonClear, "ButtonClear", { 288, 32, 75, 25 }, "Clear", 4, &T::ButtonClearClick },
    TMainMenuRow { &T::MainMenu1, "MainMenu1" },
    TMenuItemRow { &T::Edit1, "Edit1", nullptr, "&Edit", 0, nullptr },
    TMenuItemRow { &T::Copy1, "Copy1", &T::Edit1, "Copy &Result", 16466, &T::ClipResult },
};

// The form's own events and its menu bar.
constexpr TField<TMainMenu> FormMenu = &T::MainMenu1;
constexpr THandler FormOnPaint = &T::FormPaint;
constexpr THandler FormOnResize = &T::FormResize;

template <class... TVisitors> struct TOverloaded : TVisitors... {
    using TVisitors::operator()...;
};
template <class... TVisitors> TOverloaded(TVisitors...) -> TOverloaded<TVisitors...>;

} // namespace

TFormTriangle::TFormTriangle(TComponent* owner)
    : TForm(owner)
{
    SetName("FormTriangle");
    SetDesign(FormDesign);
    const auto bind = [this](THandler handler) {
        return handler ? TNotifyEvent(std::bind_front(handler, this)) : TNotifyEvent();
    };
    for (const TRow& row : ComponentRows) {
        std::visit(TOverloaded {
                       [&](const TLabelRow& r) {
                           TLabel* label = this->*r.Field = new TLabel(this);
                           label->SetName(r.Name);
                           label->SetDesignBounds(r.Bounds);
                           label->SetCaption(r.Caption);
                       },
                       [&](const TEditRow& r) {
                           TEdit* edit = this->*r.Field = new TEdit(this);
                           edit->SetName(r.Name);
                           edit->SetDesignBounds(r.Bounds);
                           edit->SetTabOrder(r.TabOrder);
                           edit->OnEnter = bind(r.OnEnter);
                       },
                       [&](const TButtonRow& r) {
                           TButton* button = this->*r.Field = new TButton(this);
                           button->SetName(r.Name);
                           button->SetDesignBounds(r.Bounds);
                           button->SetCaption(r.Caption);
                           button->SetTabOrder(r.TabOrder);
                           button->OnClick = bind(r.OnClick);
                       },
                       [&](const TMainMenuRow& r) {
                           TMainMenu* menu = this->*r.Field = new TMainMenu(this);
                           menu->SetName(r.Name);
                       },
                       [&](const TMenuItemRow& r) {
                           TMenuItem* item = this->*r.Field = new TMenuItem(this);
                           item->SetName(r.Name);
                           item->SetCaption(r.Caption);
                           if (r.ShortCut)
                               item->SetShortCut(r.ShortCut);
                           item->OnClick = bind(r.OnClick);
                           if (r.Parent)
                               (this->*r.Parent)->Add(*item);
                           else
                               MainMenu1->Add(*item);
                       },
                   },
            row);
    }
    // A label names a control made after it.
    for (const TRow& row : ComponentRows) {
        if (const auto* r = std::get_if<TLabelRow>(&row); r && r->FocusControl)
            (this->*r->Field)->SetFocusControl(*(this->*r->FocusControl));
    }
    SetMenu(*(this->*FormMenu));
    OnPaint = bind(FormOnPaint);
    OnResize = bind(FormOnResize);
    FinishLayout();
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
