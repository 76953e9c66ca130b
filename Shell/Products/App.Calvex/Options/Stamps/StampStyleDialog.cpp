/*
 * Runs the controls with which a stamp's font, size, colour, border and style are edited, all of
 * them working on the one block of the dialog. InitStyleControls needs the dialog window and a
 * filled block, since the controls take their first values from it. After that OnCommand writes
 * each accepted change into the block and calls RefreshPreview, which measures the block and
 * repaints the preview. Two flags steer the notifications: sizeUpdating hides the dialog's own
 * changes to the size box, and textReady holds back OnTextChanged.
 */
#include "Options/Stamps/StampStyleDialog.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"

#include <algorithm>
#include <cwctype>

using namespace StampControls;

// The sizes offered in the list; other sizes can be typed, within MinStampFontSize to
// MaxStampFontSize.
const int StampFontSizes[12] = {8, 10, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};

namespace {

constexpr UINT_PTR TipTimer = 0x57A1;
constexpr UINT TipShowTime = 10000;

// Folds one UTF-16 unit at a time, by the rules of the current C locale.
char16_t Lower(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
}

std::vector<std::u16string> ComboEntries(HWND combo) {
    Tesk::CComboBox box(combo);
    std::vector<std::u16string> entries;
    for (int i = 0; i < box.GetCount(); i++) {
        entries.push_back(box.GetLBText(i));
    }
    return entries;
}

} // namespace

// Returns the first entry that begins with the text, ignoring case, or -1. In a sorted list
// "Arial" comes before "Arial Black" and so wins; if only "Arial Black" is there, it is taken. An
// empty text matches the first entry.
int FindComboPrefix(const std::vector<std::u16string>& entries, const std::u16string& text) {
    for (size_t i = 0; i < entries.size(); i++) {
        const std::u16string& entry = entries[i];
        // The length test comes first, because std::equal would otherwise read past the end of a
        // shorter entry.
        if (entry.size() >= text.size() && std::equal(text.begin(), text.end(), entry.begin(),
                                                      [](char16_t x, char16_t y) { return Lower(x) == Lower(y); })) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<std::u16string> StampFontNames(std::vector<std::u16string> families) {
    // On Windows a leading @ marks the variant of a font for vertical text.
    families.erase(std::remove_if(families.begin(), families.end(),
                                  [](const std::u16string& name) { return name.empty() || name[0] == u'@'; }),
                   families.end());
    std::stable_sort(families.begin(), families.end(), LessNoCase);
    // This comparison is exact, unlike the sort, so names that differ only in case stay as
    // separate entries.
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

bool IsStampTextSupported(const OxObj::CUnicodeString&) { return true; }

int64_t ParseDigits(const std::u16string& text) {
    // Eighteen digits always fit into int64_t, so the loop needs no overflow check. Signs and
    // blanks are refused like any other character that is not a digit, and "007" gives 7.
    if (text.empty() || text.size() > 18) {
        return -1;
    }
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

int ParseStampSize(const std::u16string& text) {
    // Nine digits reach at most 999999999, which fits an int; longer texts count as invalid and
    // give -1.
    const int64_t value = text.size() > 9 ? -1 : ParseDigits(text);
    return static_cast<int>(value);
}

CStampStyleDialog::CStampStyleDialog(const std::u16string& templateName) : CDynamicLayoutDialog(templateName) {}

CStampStyleDialog::~CStampStyleDialog() = default;

void CStampStyleDialog::InitStyleControls() {
    if (HWND link = GetDlgItem(TipLink)) {
        underlineFont.CreateFromWindow(m_hWnd);
        underlineFont.SetUnderline(true);
        underlineFont.ApplyTo(link);
    }
    // The preview keeps this address and reads the block at each paint, so later edits need only a
    // repaint.
    preview.Attach(GetDlgItem(Preview), &block);
    Tesk::SetPaintHandler(GetDlgItem(Colour), [this](Tesk::CPainter& painter) { PaintColourButton(painter); });

    // The font toolbar takes the place of its placeholder.
    fontFamily.Load();
    fontBar = std::make_unique<CCalvexToolbar>(&fontFamily);
    HWND placeholder = GetDlgItem(FontToolbar);
    if (placeholder != nullptr && fontBar->Create(u"IDR_CV_FONT", m_hWnd, m_hWnd, false)) {
        // The place is read before the placeholder is destroyed. If the toolbar cannot be created,
        // the placeholder stays and UpdateStyleButtons does nothing.
        const OxObj::CRect place = GetChildRect(m_hWnd, placeholder);
        SIZE ideal{place.right - place.left, place.bottom - place.top};
        fontBar->GetIdealSize(ideal);
        ::DestroyWindow(placeholder);
        fontBar->MoveWindow(RECT{place.left, place.top, place.left + ideal.cx, place.top + ideal.cy});
    }
    UpdateStyleButtons(true);

    FillFontList();
    FillSizeList();

    tip.Create(m_hWnd);
    tip.AddTool(m_hWnd, std::u16string(MSG_CV_STAMP_DATES_CAPTION.UnicodeStr().Ptr()) + u"\n" +
                                std::u16string(MSG_CV_STAMP_DATES_TEXT.UnicodeStr().Ptr()));
    CheckDlgButton(Border, (block.Attributes & SA_Border) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CStampStyleDialog::FillFontList() {
    const std::vector<std::u16string> names = StampFontNames(Tesk::GetFontFamilies());
    Tesk::CComboBox fonts(GetDlgItem(FontName));
    fonts.ResetContent();
    int widest = 0;
    Tesk::CFont font;
    font.CreateFromWindow(fonts);
    for (const std::u16string& name : names) {
        fonts.AddString(name);
        widest = std::max<int>(widest, font.MeasureText(name).cx);
    }
    // Leaves room for the scroll bar and a small margin beside the longest name.
    fonts.SetDroppedWidth(widest + ::GetSystemMetrics(SM_CXVSCROLL) + 8);
    // Tries the block's font, then a name starting with "Times", then the first name; with no
    // fonts at all the index stays -1. Only the list's selection is set here: block.FontName
    // changes when the user picks a font.
    int found = FindComboPrefix(names, std::u16string(block.FontName.Ptr()));
    if (found < 0) {
        found = FindComboPrefix(names, u"Times");
    }
    if (found < 0 && !names.empty()) {
        found = 0;
    }
    fonts.SetCurSel(found);
}

void CStampStyleDialog::FillSizeList() {
    Tesk::CComboBox sizes(GetDlgItem(FontSize));
    sizes.ResetContent();
    sizeUpdating = true;
    for (int size : StampFontSizes) {
        sizes.AddString(std::u16string(OxObj::CUnicodeString::FromUtf8(std::to_string(size)).Ptr()));
    }
    // Cleared before the call, since ShowBlockSize sets and clears the same flag itself.
    sizeUpdating = false;
    ShowBlockSize();
}

void CStampStyleDialog::ShowBlockSize() {
    Tesk::CComboBox sizes(GetDlgItem(FontSize));
    const std::u16string text(OxObj::CUnicodeString::FromUtf8(std::to_string(block.Size)).Ptr());
    sizeUpdating = true;
    // A size outside the list, such as 13, has no entry to select and appears only as the text of
    // the box.
    const int index = sizes.FindStringExact(-1, text);
    if (index >= 0) {
        sizes.SetCurSel(index);
    }
    sizes.SetWindowText(text);
    sizeUpdating = false;
}

// Does not check the range; a typed size is checked by the caller.
void CStampStyleDialog::ApplySize(int size) {
    block.Size = size;
    RefreshPreview();
}

void CStampStyleDialog::RefreshPreview() {
    // Measuring comes first, because the preview scales the stamp by the rectangle that this sets.
    MeasureStampBlock(block);
    preview.Repaint();
}

void CStampStyleDialog::UpdateStyleButtons(bool enabled) {
    if (!fontBar || !fontBar->IsWindow()) {
        return;
    }
    // The two arrays run in parallel: the bit and the command at one index belong to the same
    // button.
    const DWORD bits[] = {SA_Bold, SA_Italic, SA_Underline};
    const int ids[] = {Bold, Italic, Underline};
    for (int i = 0; i < 3; i++) {
        if (fontBar->CommandToIndex(ids[i]) >= 0) {
            fontBar->CheckButton(ids[i], (block.Attributes & bits[i]) != 0);
            fontBar->EnableButton(ids[i], enabled);
        }
    }
}

void CStampStyleDialog::PaintColourButton(Tesk::CPainter& painter) {
    // The handler runs for the button, so size and enabled state come from the painter's window
    // and not from the dialog.
    RECT client{0, 0, 0, 0};
    ::GetClientRect(painter.GetWindow(), &client);
    const bool enabled = ::IsWindowEnabled(painter.GetWindow());
    painter.FillRect(client, GetSysColor(COLOR_BTNSHADOW));
    const RECT inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    painter.FillRect(inner, enabled ? static_cast<COLORREF>(block.Color) : GetSysColor(COLOR_BTNFACE));
}

void CStampStyleDialog::ShowTip(bool show) {
    // The link, the timer, a click on the dialog and its destruction all end up here, so a call
    // that changes nothing must not touch the tip or the timer.
    if (show == tipShown) {
        return;
    }
    tipShown = show;
    if (show) {
        RECT link{0, 0, 0, 0};
        ::GetWindowRect(GetDlgItem(TipLink), &link);
        // GetWindowRect gives screen coordinates, which a tracking tooltip expects; the tip is
        // placed at the middle of the link.
        tip.TrackPosition((link.left + link.right) / 2, (link.top + link.bottom) / 2);
        tip.TrackActivate(true, m_hWnd);
        SetTimer(TipTimer, TipShowTime);
    } else {
        tip.TrackActivate(false, m_hWnd);
        KillTimer(TipTimer);
    }
}

void CStampStyleDialog::OnTimer(UINT_PTR id) {
    if (id == TipTimer) {
        // Hiding the tip also kills the timer, so it fires once for each showing.
        ShowTip(false);
        return;
    }
    CDynamicLayoutDialog::OnTimer(id);
}

bool CStampStyleDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    switch (id) {
    case Text:
        if (notifyCode == EN_CHANGE) {
            // A change that comes before textReady is set is consumed without reaching
            // OnTextChanged.
            if (textReady) {
                OnTextChanged();
            }
            return true;
        }
        break;
    case FontName:
        if (notifyCode == CBN_SELCHANGE) {
            Tesk::CComboBox fonts(GetDlgItem(FontName));
            const int index = fonts.GetCurSel();
            if (index >= 0) {
                // At CBN_SELCHANGE the edit field of a combo box may still hold the old text, so
                // the name is read from the list entry.
                block.FontName = OxObj::CUnicodeString(fonts.GetLBText(index));
                RefreshPreview();
            }
            return true;
        }
        break;
    case FontSize: {
        // The dialog is changing the box itself; taking this as user input would apply a
        // half-finished state.
        if (sizeUpdating) {
            return true;
        }
        Tesk::CComboBox sizes(GetDlgItem(FontSize));
        if (notifyCode == CBN_SELCHANGE) {
            const int index = sizes.GetCurSel();
            if (index >= 0) {
                const int size = ParseStampSize(sizes.GetLBText(index));
                if (size < 0) {
                    OX_INTERNAL_ERROR();
                }
                ApplySize(size);
            }
            return true;
        }
        if (notifyCode == CBN_EDITCHANGE) {
            std::u16string text = sizes.GetWindowText();
            if (text.size() > 2) {
                // The box takes at most two characters.
                sizeUpdating = true;
                sizes.SetWindowText(text.substr(0, 2));
                sizeUpdating = false;
                text = text.substr(0, 2);
            }
            // An emptied box is left alone so that the user can type a new size; the block keeps
            // its last one.
            if (text.empty()) {
                return true;
            }
            const int size = ParseStampSize(text);
            // A character that is not a digit brings the block's size back at once. A number out
            // of range stays visible, as it may be the start of a longer one, but is not applied.
            if (size < 0) {
                ShowBlockSize();
            } else if (size >= MinStampFontSize && size <= MaxStampFontSize) {
                ApplySize(size);
            }
            return true;
        }
        // On leaving the box the typing is over, so a text that is still empty or out of range
        // gives way to the block's size.
        if (notifyCode == CBN_KILLFOCUS) {
            const int size = ParseStampSize(sizes.GetWindowText());
            if (size >= MinStampFontSize && size <= MaxStampFontSize) {
                ApplySize(size);
            } else {
                ShowBlockSize();
            }
            return true;
        }
        break;
    }
    case Colour:
        if (notifyCode == BN_CLICKED) {
            // The dialog works on a copy, so cancelling leaves the block's colour as it was.
            COLORREF colour = block.Color;
            if (Tesk::ChooseColor(m_hWnd, colour)) {
                block.Color = colour;
                ::InvalidateRect(GetDlgItem(Colour), nullptr, TRUE);
                RefreshPreview();
            }
            return true;
        }
        break;
    case Border:
    case BorderAlias:
        if (notifyCode == BN_CLICKED) {
            // Both ids read the state of the Border check box, so the attribute follows the box
            // instead of being toggled.
            if (IsDlgButtonChecked(Border) == BST_CHECKED) {
                block.Attributes |= SA_Border;
            } else {
                block.Attributes &= ~static_cast<DWORD>(SA_Border);
            }
            RefreshPreview();
            return true;
        }
        break;
    case Bold:
    case Italic:
    case Underline: {
        const DWORD bit = id == Bold ? SA_Bold : id == Italic ? SA_Italic : SA_Underline;
        // The command flips the bit in the block, and the toolbar buttons are then set from the
        // block.
        block.Attributes ^= bit;
        UpdateStyleButtons(true);
        RefreshPreview();
        return true;
    }
    case TipLink:
        if (notifyCode == BN_CLICKED) {
            ShowTip(!tipShown);
            return true;
        }
        break;
    default:
        break;
    }
    return CDynamicLayoutDialog::OnCommand(id, notifyCode, control);
}

LRESULT CStampStyleDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        ShowTip(false);
        break;
    case WM_SIZE:
        // Repaint only invalidates the control, so the drawing happens later, at the size the
        // control has by then. Before the preview is attached the call does nothing.
        preview.Repaint();
        break;
    case WM_DESTROY:
        // At WM_DESTROY the dialog and its child windows still exist, so the tip can be taken down
        // and its timer killed.
        ShowTip(false);
        break;
    default:
        break;
    }
    return CDynamicLayoutDialog::WindowProc(message, wParam, lParam);
}
