/*
 * Fills a zoom combo box with the scales its handler offers and turns the confirmed text back into
 * a scale for that handler. FillList keeps the scales in an array and stores each one's index as
 * the item data of its list item. OnCommit follows that index when the text is a list item and
 * otherwise parses a percentage. List and array have to be renewed together, since the item data
 * only fits the array it was made from. Without a handler nothing is listed or applied.
 */
#include "Base/Controls/Combos/ScaleCombo.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

namespace {

// The zoom a typed percentage is kept within.
constexpr int maxPercent = 800;
constexpr int minPercent = 1;
// The box takes the decimal text of the largest zoom and one character more.
constexpr int scaleTextLimit = 4;
// The box's sizing text and item flags: glyph heights of "Ll" and "y" with a margin.
constexpr DWORD scaleComboFlags = CCB_UPPER_LL | CCB_LOWER | CCB_MARGIN;

// Window and identifier stay null and zero, so a handler can tell the requests apart only by their
// code.
NMHDR Header(UINT code) { return NMHDR{nullptr, 0, code}; }

} // namespace

CScaleCombo::CScaleCombo() : CCustomComboBoxExt(u"100%", scaleComboFlags) {}

CScaleCombo* CScaleCombo::CreateBound(HWND parent, Tesk::CCmdTarget* owner, const Tesk::CFont* font) {
    auto* combo = new CScaleCombo;
    combo->AutoDelete = true;
    combo->NotifyTarget = owner;
    constexpr int zoomCommand = 40020;
    // CBS_HASSTRINGS makes the owner-drawn box keep the item texts, which the search in OnCommit
    // depends on. CBS_OWNERDRAWVARIABLE allows list items a height different from the selection
    // field's.
    if (!combo->CreateControl(parent, zoomCommand,
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE |
                                      CBS_AUTOHSCROLL | CBS_HASSTRINGS,
                              font)) {
        delete combo;
        return nullptr;
    }
    return combo;
}

OxObj::CUnicodeString CScaleCombo::ScaleText(const OxbelUI::IScale& scale) {
    switch (scale.GetKind()) {
    case OxbelUI::SK_Percent:
        return OxObj::CUnicodeString::Format(u"%d%%", scale.GetValue());
    case OxbelUI::SK_FitWidth:
        return MSG_CV_SCALE_WIDTH.UnicodeStr();
    case OxbelUI::SK_FitHeight:
        return MSG_CV_SCALE_HEIGHT.UnicodeStr();
    case OxbelUI::SK_FitPage:
        return MSG_CV_SCALE_WHOLE.UnicodeStr();
    default:
        OX_INTERNAL_ERROR_AT("ScaleCombo", 106);
        return OxObj::CUnicodeString();
    }
}

void CScaleCombo::FillList() {
    // Resetting the content of a drop-down combo also clears its edit field, so the text is read
    // first and put back after the refill.
    const std::u16string shown = GetWindowText();
    SendMessage(EM_LIMITTEXT, scaleTextLimit);
    ResetContent();
    Tesk::CCmdTarget* handler = QueryHandler();
    if (handler != nullptr) {
        scales.Empty();
        NMCTLGETSCALES request;
        request.hdr = Header(CTLN_GETSCALES);
        SendControlNotify(handler, request.hdr);
        request.Scales.MoveTo(scales);
        for (int i = 0; i < scales.GetSize(); ++i) {
            const int item = AddString(ScaleText(*scales[i]).Ptr());
            // The data is the index into scales, not the list position, so the link would hold
            // even if AddString placed the item elsewhere.
            SetItemData(item, i);
        }
        SetDroppedWidth(CalcComboDroppedWidth(this));
        SetWindowText(shown);
    }
}

void CScaleCombo::OnReflectedCommand(WORD code) {
    // The list is filled when the box takes the focus, and again when it
    // drops down: a click on the arrow may open it without a focus change.
    if (code == CBN_SETFOCUS || code == CBN_DROPDOWN) {
        FillList();
    }
    CCustomComboBoxExt::OnReflectedCommand(code);
}

void CScaleCombo::OnCommit() {
    Tesk::CCmdTarget* handler = QueryHandler();
    if (handler == nullptr) {
        return;
    }
    OxObj::CPtr<OxbelUI::IScale> scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
    scale->Set(OxbelUI::SK_FitPage, 100);
    const OxObj::CUnicodeString text = GetWindowText().c_str();
    const int item = FindStringExact(-1, text.Ptr());
    // The exact search ignores case, so the texts are compared again; one that differs only in
    // case is parsed as a typed number.
    if (item != Tesk::CB_ERR && GetLBText(item) == text.Ptr()) {
        // A copy is taken, so the limiting below leaves the entry in scales as it was.
        scale->CopyFrom(*scales[static_cast<int>(GetItemData(item))]);
    } else {
        OxObj::CUnicodeString number = text;
        number.TrimRight();
        // At most one percent sign is cut: "75%" becomes "75", while "75%%" leaves "75%" for the
        // number parser.
        if (number.Length() > 0 && number.Right(1).CompareNoCase(u"%") == 0) {
            number = number.Left(number.Length() - 1);
        }
        int value = 0;
        if (!number.Value(value, 10) || value <= 0) {
            return;
        }
        scale->Set(OxbelUI::SK_Percent, value);
    }
    if (scale->GetKind() == OxbelUI::SK_Percent) {
        // A typed 950 becomes 800. Typed values below 1 have already been turned away, so the
        // lower bound matters only for list items; the fits are not limited.
        scale->SetValue(std::clamp(scale->GetValue(), minPercent, maxPercent));
    }
    NMCTLSETSCALE apply;
    apply.hdr = Header(CTLN_SETSCALE);
    apply.Scale = OxObj::CreateObject<OxbelUI::IScale>(OxbelUI::ScaleClassName);
    apply.Scale->CopyFrom(*scale);
    SendControlNotify(handler, apply.hdr);
    UpdateFromHandler();
}
