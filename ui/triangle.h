// SPDX-License-Identifier: MIT
#pragma once

// The triangle unit: the main window, its handlers, and the state they share.

#include "platform/controls.h"
#include "platform/form.h"

#include <cstdint>
#include <string>

class TFormTriangle : public TForm {
public:
    // Builds the window from its design, the table in triangle.cpp.
    explicit TFormTriangle(TComponent* owner);

    // The components, in the order the design creates them.
    TLabel* LabelA = nullptr;
    TLabel* LabelB = nullptr;
    TLabel* LabelC = nullptr;
    TEdit* EditBoxA = nullptr;
    TEdit* EditBoxB = nullptr;
    TEdit* EditBoxC = nullptr;
    TButton* ButtonCompute = nullptr;
    TLabel* LabelResult = nullptr;
    TButton* ButtonClear = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* Edit1 = nullptr;
    TMenuItem* Copy1 = nullptr;

    void ButtonComputeClick(TObject* Sender);
    void ButtonClearClick(TObject* Sender);
    void EditBoxAEnter(TObject* Sender);
    void EditBoxBEnter(TObject* Sender);
    void EditBoxCEnter(TObject* Sender);
    void FormResize(TObject* Sender);
    void ClipResult(TObject* Sender);
    void FormPaint(TObject* Sender);

private:
    void DrawTriangle();
};

// The one main window.
extern TFormTriangle* FormTriangle;

// The unit's state, shared by the handlers for the whole run. The window
// holds none of it: a repaint draws from here, never from the edit boxes.
// Defined in the reverse of the order in which the program's end releases the
// strings: ResultText, then SideTextC, SideTextB, SideTextA.
extern std::string SideTextA;
extern std::string SideTextB;
extern std::string SideTextC;
extern std::string ResultText;
extern bool TriangleShown;
extern std::int32_t SideA;
extern std::int32_t SideB;
extern std::int32_t SideC;
