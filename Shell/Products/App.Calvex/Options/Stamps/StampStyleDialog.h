// What the stamp and Bates properties dialogs share: a stamp block edited in
// place with its preview, the font and size boxes, the colour button, the
// border box, the font toolbar (bold, italic, underlined) and the tip on
// dates and times behind a link.
#pragma once

#include "Base/Toolbars/CalvexToolbar.h"
#include "Base/Support/Categories.h"
#include "Base/Controls/Layout/DynamicLayoutDialog.h"
#include "Options/Stamps/StampPreview.h"
#include "Tesk/Font.h"
#include "Tesk/ToolTip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Control and command identifiers of the stamp and Bates dialogs.
namespace StampControls {
constexpr int Preview = 1003;
constexpr int Frame = 1004;
constexpr int Name = 1088;
constexpr int FontName = 1089;
constexpr int FontSize = 1090;
constexpr int FontToolbar = 1091;
constexpr int Border = 1093;
constexpr int BorderAlias = 1095;
constexpr int Colour = 1094;
constexpr int NameLabel = 1100;
constexpr int Text = 1144;
constexpr int TipLink = 1167;
constexpr int Bold = 40451;
constexpr int Italic = 40452;
constexpr int Underline = 40453;
} // namespace StampControls

// The sizes the size box lists; typed sizes run from 8 to 99.
extern const int StampFontSizes[12];
constexpr int MinStampFontSize = 8;
constexpr int MaxStampFontSize = 99;

// The index the combo box's string selection finds: the first entry that
// begins with the text, letter case ignored; -1 when none does.
int FindComboPrefix(const std::vector<std::u16string>& entries, const std::u16string& text);
// The font names the font list shows: the screen's families without the
// vertical ones ("@..."), sorted without regard to case, equal names once.
std::vector<std::u16string> StampFontNames(std::vector<std::u16string> families);
// Whether the stamp dialogs accept the text for saving (every text).
bool IsStampTextSupported(const OxObj::CUnicodeString& text);
// A text of decimal digits as a number; -1 when empty, not all digits or
// longer than 18 digits.
int64_t ParseDigits(const std::u16string& text);
// A typed size: the number, or -1 for a text that is no number.
int ParseStampSize(const std::u16string& text);

class CStampStyleDialog : public CDynamicLayoutDialog {
public:
    explicit CStampStyleDialog(const std::u16string& templateName);
    ~CStampStyleDialog() override;

    const CStampBlock& GetBlock() const { return block; }
    CStampPreview& GetPreview() { return preview; }
    // Whether the dates-and-times tip shows.
    bool IsTipShown() const { return tipShown; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Preview, colour button, font toolbar, font and size lists, border box
    // and the tip, from the block.
    void InitStyleControls();
    // The typed text changed: the block's text and the preview follow.
    virtual void OnTextChanged() = 0;
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    void OnTimer(UINT_PTR id) override;
    // Re-measures the block and repaints the preview.
    void RefreshPreview();
    // Enables or disables the style controls' toolbar buttons.
    void UpdateStyleButtons(bool enabled);
    void ShowTip(bool show);
    std::u16string GetTypedText() const { return GetDlgItemText(StampControls::Text); }

    CStampBlock block;
    CStampPreview preview;
    // Set once the text box shows the block's text: changes before that
    // (while the window is made) leave the block alone.
    bool textReady = false;
    CCategories fontFamily{u"IDR_CV_FONT"};
    std::unique_ptr<CCalvexToolbar> fontBar;

private:
    void FillFontList();
    void FillSizeList();
    void ShowBlockSize();
    void ApplySize(int size);
    void PaintColourButton(Tesk::CPainter& painter);

    Tesk::CFont underlineFont;
    Tesk::CToolTipCtrl tip;
    bool tipShown = false;
    bool sizeUpdating = false;
};
