// The stamp preview: a static control that draws one stamp (its text in its
// font, size and colour, with its border) scaled to fit the control, or a
// prompt when the stamp has no text. The owner keeps the block, changes it as
// the user edits and repaints the preview; the preview reads the block at
// every paint.
#pragma once

#include "Options/Stamps/StampTemplates.h"
#include "Tesk/Bitmap.h"
#include "Tesk/Controls.h"
#include "Tesk/Paint.h"

// Where a stamp is drawn in a client rectangle: the scaled stamp box and
// text box, centred, with the frame width and the corner size in pixels.
struct CStampPreviewPlan {
    // False: the client area shows only the background.
    bool ShowsStamp = false;
    bool ShowsText = false;
    double Scale = 0;
    RECT Stamp{0, 0, 0, 0};
    RECT Text{0, 0, 0, 0};
    int FrameWidth = 0;
    int CornerSize = 0;
};

// The stamp's box in the layout (points), the box of its text inside it and
// the frame and corner sizes, as the PDF writer draws it.
struct CStampLayout {
    CStampRect Box;
    CStampRect Text;
    int FrameWidth = 1;
    int CornerSize = 0;
};
CStampLayout GetStampLayout(const CStampBlock& block);
// Sets the block's one rectangle to the size its text takes, keeping its
// top left corner.
void MeasureStampBlock(CStampBlock& block);

// A size centred in the area, cut to the area where it is larger.
RECT CentreInRect(const RECT& area, int width, int height);
CStampPreviewPlan PlanStampPreview(const RECT& client, const CStampBlock& block);
// The light fill of a bordered stamp: each channel v becomes
// 255 + floor((v - 255) * 8224 / 65536).
COLORREF LightStampColour(COLORREF colour);

class CStampPreview : public Tesk::CStatic {
public:
    CStampPreview() = default;
    ~CStampPreview() override;

    // Takes over the dialog's static control and draws the block (which must
    // outlive the control).
    bool Attach(HWND control, const CStampBlock* block);
    // Chooses the prompt's wording (the text box lies below or above).
    void SetTextBoxBelow(bool below) { textBoxBelow = below; }
    void SetBlock(const CStampBlock* value);
    void Repaint();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(Tesk::CPainter& painter);

    const CStampBlock* block = nullptr;
    bool textBoxBelow = false;
};
