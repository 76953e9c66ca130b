/*
 * Lets the user create, edit, renumber and delete Bates templates in a list and stores that list
 * afterwards. The entry functions at the end look a template up by name, run a dialog over the
 * parent window and pass the list to StoreBatesList. The manager changes the caller's list
 * directly: its new, copy and edit commands open the properties dialog, whose OnOK builds a
 * template from the controls and either copies it over the listed one of the same name or adds it.
 * The properties dialog owns a number dialog and a position picker, which hold their values until
 * OnOK collects them. In the number dialog, the number and digit boxes rewrite each other, and the
 * flag updating stops the change notices from echoing.
 */
#include "Options/Stamps/BatesDialogs.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Base/Support/ResourceSource.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageBox.h"
#include "Tesk/Paint.h"

#include <algorithm>
#include <cwctype>

using OxObj::CUnicodeString;
using namespace StampControls;

namespace {

// Number dialog.
constexpr int NumberEdit = 1119;
constexpr int DigitEdit = 1175;
constexpr int DigitSpin = 1176;
constexpr int IncrementCheck = 1177;

// Properties dialog.
constexpr int InsertToolbar = 1105;
constexpr int SetNumberLink = 1170;
constexpr int IncrementLabel = 1174;
constexpr int PositionGroup = 1106;
constexpr int ParametersGroup = 1171;
constexpr int FontGroup = 1172;
// These four are commands of the insert toolbar, which OnCommand turns into field markers in the
// text; the ids above them belong to controls of the dialog itself.
constexpr int NumberField = 40457;
constexpr int PageField = 40456;
constexpr int DateField = 40458;
constexpr int TimeField = 40459;

// The index is the position number, so the order must match the cells table in PositionCell. The
// picker adds the pictures to its image list in this order and draws image number position.
const WCHAR* const PositionPictures[] = {u"IDB_CV_POSITION_TL", u"IDB_CV_POSITION_TC", u"IDB_CV_POSITION_TR",
                                         u"IDB_CV_POSITION_CL", u"IDB_CV_POSITION_CR", u"IDB_CV_POSITION_BL",
                                         u"IDB_CV_POSITION_BC", u"IDB_CV_POSITION_BR"};

CUnicodeString Decimal(int64_t value) { return CUnicodeString::FromUtf8(std::to_string(value)); }

// Returns the index of the first template with exactly this name, or -1. OnOK uses it to tell
// overwriting from adding, and ProposeName to find a free name.
int FindBates(const CBatesTemplates& list, const CUnicodeString& name) {
    for (int i = 0; i < list.Size(); i++) {
        if (list[i]->GetName() == name) {
            return i;
        }
    }
    return -1;
}

bool IsBlank(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// (column, row) in -1..1 of a position, and back.
void PositionCell(int position, int& column, int& row) {
    // Row by row from the top left, with the middle cell left out: position 3 is (-1, 0) and
    // position 4 is (1, 0). CellPosition holds the inverse table, so a change here needs the same
    // change there.
    static const int cells[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // The centre is 9, outside the table, so it has to be answered before the range check below.
    if (position == BatesPositionCentre) {
        column = 0;
        row = 0;
        return;
    }
    if (position < 0 || position > 7) {
        OX_INTERNAL_ERROR();
    }
    column = cells[position][0];
    row = cells[position][1];
}

// Both arguments must lie in -1..1, because adding 1 makes them table indexes without a check. For
// example column 1, row -1 reads positions[0][2], which is position 2.
int CellPosition(int column, int row) {
    static const int positions[3][3] = {{0, 1, 2}, {3, BatesPositionCentre, 4}, {5, 6, 7}};
    return positions[row + 1][column + 1];
}

// Steps off one edge come back at the opposite one: -2 gives 1 and 2 gives -1, while -1, 0 and 1
// stay as they are.
int Wrapped(int value) { return value < -1 ? 1 : value > 1 ? -1 : value; }

// The templates of whatever list is given are stored. The names are stored too only when it is the
// very list object held by the shell settings, compared by address, so an equal copy does not
// count.
void StoreBatesList(const CBatesTemplates& list) {
    StoreBatesTemplates(list, BatesSection);
    if (HasShellSettings() && &GetShellSettings().BatesTemplates == &list) {
        GetShellSettings().StoreBatesNames();
    }
}

} // namespace

// Pads but never cuts: 42 with 6 digits gives "000042", while 12345 with 3 digits stays "12345".
CUnicodeString PaddedNumber(int64_t number, int digits) {
    if (number < 0) {
        return CUnicodeString();
    }
    std::string text = std::to_string(number);
    // The size is compared as a signed int, and the unsigned subtraction below runs only when
    // digits is the larger, so it can't wrap round.
    if (static_cast<int>(text.size()) < digits) {
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    }
    return CUnicodeString::FromUtf8(text);
}

// ---------------------------------------------------------------- number dialog

CBatesNumberDialog::CBatesNumberDialog(CBatesTemplate& batesTemplate, int64_t number_)
    : CDialog(u"IDD_CV_BATES_NUMBER"), incrementOnEachPage(batesTemplate.GetIncrementOnEachPage()),
      number(number_ == -1 ? batesTemplate.ReadNextNumber() : number_), digitCount(batesTemplate.GetDigitCount()) {}

bool CBatesNumberDialog::Execute(HWND parent) { return DoModal(parent) == IDOK; }

// The shortening starts at ten characters: 1234 padded to ten digits is "0000001234" and becomes
// "000...01234", while a text of nine is returned whole.
CUnicodeString CBatesNumberDialog::GetShortNumberText() const {
    const CUnicodeString text = PaddedNumber(number, digitCount);
    if (text.Length() > 9) {
        return text.Left(3) + u"..." + text.Mid(text.Length() - 5);
    }
    return text;
}

bool CBatesNumberDialog::OnInitDialog(HWND focus) {
    // The edit has to be subclassed before its filter and limit are set, since those calls work on
    // the attached window.
    numberEdit.SubclassWindow(GetDlgItem(NumberEdit));
    numberEdit.SetAllowedCharacters(u"0123456789", MSG_CV_BATES_NUMBER_ERROR.UnicodeStr(),
                                    MSG_CV_BATES_NUMBER_ERROR_TITLE.UnicodeStr());
    numberEdit.SetLimitText(GetMaxBatesDigits());
    digitEdit.SubclassWindow(GetDlgItem(DigitEdit));
    digitEdit.SetAllowedCharacters(u"0123456789", MSG_CV_BATES_DIGITS_ERROR.UnicodeStr(),
                                   MSG_CV_BATES_DIGITS_ERROR_TITLE.UnicodeStr());
    // Two characters still let the user type up to 99, so OnDigitsChanged and OnOK check the upper
    // bound again.
    digitEdit.SetLimitText(2);
    Tesk::CSpinButtonCtrl spin(GetDlgItem(DigitSpin));
    spin.SetRange(0, GetMaxBatesDigits());
    spin.SetBuddy(GetDlgItem(DigitEdit));
    // Loaded in this order, the digit count pads the number as the user sees it.
    SetDlgItemText(NumberEdit, std::u16string(Decimal(number).Ptr()));
    // Writing the number above can already have changed the digit box through OnNumberChanged: a
    // number of 0 shows as "0" and sets the count to 1. Writing the stored count last puts it
    // back, and OnDigitsChanged then pads the number to it.
    SetDlgItemText(DigitEdit, std::u16string(Decimal(digitCount).Ptr()));
    CheckDlgButton(IncrementCheck, incrementOnEachPage ? BST_CHECKED : BST_UNCHECKED);
    return CDialog::OnInitDialog(focus);
}

// Keeps the box and the arrows on the same count. The new text raises EN_CHANGE, so
// OnDigitsChanged runs as well and pads the number again unless the caller has set updating.
void CBatesNumberDialog::SetDigitText(int digits) {
    SetDlgItemText(DigitEdit, std::u16string(Decimal(digits).Ptr()));
    Tesk::CSpinButtonCtrl(GetDlgItem(DigitSpin)).SetPos(digits);
}

// Derives the digit count from what is typed in the number box. With a leading zero the length
// becomes the count, so "00042" sets 5. Without one the count only ever shrinks: "123" under a
// count of 6 sets 3, but "12345" under a count of 3 leaves it alone.
void CBatesNumberDialog::OnNumberChanged() {
    const std::u16string text = GetDlgItemText(NumberEdit);
    // The flag is set while OnDigitsChanged writes the padded number; reacting to that text would
    // start the exchange over again. An emptied box keeps the count for the next number typed.
    if (updating || text.empty()) {
        return;
    }
    const int length = std::min<int>(static_cast<int>(text.size()), GetMaxBatesDigits());
    if (text[0] == u'0') {
        // Leading zeros give the digit count.
        SetDigitText(length);
        return;
    }
    // Without the flag, SetDigitText would make OnDigitsChanged rewrite the number box while the
    // user is still typing in it.
    updating = true;
    const int64_t digits = ParseDigits(GetDlgItemText(DigitEdit));
    if (digits >= 0 && length < digits) {
        SetDigitText(length);
    }
    updating = false;
}

// Pads the number again for a new digit count. The value is parsed first, which drops the old
// zeros, so "000042" with a new count of 4 becomes "0042".
void CBatesNumberDialog::OnDigitsChanged() {
    if (updating) {
        return;
    }
    const int64_t digits = ParseDigits(GetDlgItemText(DigitEdit));
    const int64_t value = ParseDigits(GetDlgItemText(NumberEdit));
    // Either box can be empty halfway through an edit; the other one is then left as it is.
    if (digits < 0 || value < 0) {
        return;
    }
    // A count above the maximum is replaced by digitCount, which changes only in OnOK and so still
    // holds the count from the opening of the dialog or its last accepted OK.
    if (digits > GetMaxBatesDigits()) {
        SetDigitText(digitCount);
        return;
    }
    // The padded text may begin with zeros, which OnNumberChanged would otherwise read as a newly
    // typed digit count.
    updating = true;
    Tesk::CSpinButtonCtrl(GetDlgItem(DigitSpin)).SetPos(static_cast<int>(digits));
    SetDlgItemText(NumberEdit, std::u16string(PaddedNumber(value, static_cast<int>(digits)).Ptr()));
    updating = false;
}

bool CBatesNumberDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (notifyCode == EN_CHANGE && id == NumberEdit) {
        OnNumberChanged();
        return true;
    }
    if (notifyCode == EN_CHANGE && id == DigitEdit) {
        OnDigitsChanged();
        return true;
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

LRESULT CBatesNumberDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(DigitSpin)) {
        // The arrows step the typed count within 0 to 18.
        const int64_t digits = ParseDigits(GetDlgItemText(DigitEdit));
        if (digits >= 0) {
            // Only the direction is taken from the arrows' position, so one notice moves the count
            // by one however far the position ran. With 6 typed and a position of 9, the step is 1
            // and the count becomes 7; SetDigitText then sets the position to 7 too.
            const int position = Tesk::CSpinButtonCtrl(GetDlgItem(DigitSpin)).GetPos();
            const int step = position > digits ? 1 : position < digits ? -1 : 0;
            const int next = std::clamp(static_cast<int>(digits) + step, 0, GetMaxBatesDigits());
            SetDigitText(next);
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CBatesNumberDialog::DoUpdateUI() {
    ::EnableWindow(GetDlgItem(IDOK), !GetDlgItemText(NumberEdit).empty());
    CDialog::DoUpdateUI();
}

// Takes the values into the fields only after they pass the check, so a refused entry leaves the
// old ones in place and the dialog open. The dialog ends with IDCANCEL when nothing changed, which
// makes Execute return false and spares the callers an update.
void CBatesNumberDialog::OnOK() {
    // Recorded apart from the dialog result, because an unchanged OK ends like a cancel. The
    // properties dialog asks IsConfirmed to decide whether to write the counter of a listed
    // template.
    confirmed = true;
    const int64_t value = ParseDigits(GetDlgItemText(NumberEdit));
    const int64_t digits = ParseDigits(GetDlgItemText(DigitEdit));
    if (value < 0 || digits < 0 || digits > GetMaxBatesDigits()) {
        const bool empty = GetDlgItemText(NumberEdit).empty() || GetDlgItemText(DigitEdit).empty();
        Tesk::TeskMessageBox(m_hWnd, empty ? u"Please enter a value." : u"Please enter an integer.", u"",
                             MB_OK | MB_ICONWARNING);
        ::SetFocus(GetDlgItem(value < 0 ? NumberEdit : DigitEdit));
        return;
    }
    const bool increment = IsDlgButtonChecked(IncrementCheck) == BST_CHECKED;
    // Has to be worked out before the fields below are overwritten, or the comparison would always
    // find them equal.
    const bool unchanged = value == number && digits == digitCount && increment == incrementOnEachPage;
    number = value;
    digitCount = static_cast<int>(digits);
    incrementOnEachPage = increment;
    EndDialog(unchanged ? IDCANCEL : IDOK);
}

// ---------------------------------------------------------------- position picker

int BatesPositionAt(int x, int y, int width, int height) {
    // The cell borders lie a few pixels beyond the exact thirds. In a picture of 90 x 90 the left
    // column is x below 37 and the right one starts at 65; the top row is y below 36 and the
    // bottom one starts at 64. A click at (70, 10) is therefore column 1, row -1, position 2.
    const int column = x < width / 3 + 7 ? -1 : x >= 2 * width / 3 + 5 ? 1 : 0;
    const int row = y < height / 3 + 6 ? -1 : y >= 2 * height / 3 + 4 ? 1 : 0;
    return CellPosition(column, row);
}

// Moves in the grid of cells and converts back. In the middle row a left or right key flips the
// column, which jumps over the centre: 3 goes to 4. In the outer rows the column wraps, so right
// from 2 gives 0. Up and down treat the rows the same way, so 1 and 6 swap. Starting at the
// centre, both offsets are 0 and the position stays 9.
int MoveBatesPosition(int position, WORD key) {
    int column = 0;
    int row = 0;
    PositionCell(position, column, row);
    switch (key) {
    case VK_LEFT:
        column = row == 0 ? -column : Wrapped(column - 1);
        break;
    case VK_RIGHT:
        column = row == 0 ? -column : Wrapped(column + 1);
        break;
    case VK_UP:
        row = column == 0 ? -row : Wrapped(row - 1);
        break;
    case VK_DOWN:
        row = column == 0 ? -row : Wrapped(row + 1);
        break;
    default:
        return position;
    }
    return CellPosition(column, row);
}

// Loads all eight pictures up front, since Attach and the dialog's layout need their size before
// anything is drawn. A picture that can't be loaded or measured ends in an internal error.
CBatesPositionStatic::CBatesPositionStatic(int position_) : position(position_) {
    for (int i = 0; i < 8; i++) {
        DWORD size = 0;
        const BYTE* data = ResourceModules().Load(PositionPictures[i], ResourceTypeBitmap, size);
        HBITMAP bitmap = Tesk::LoadBitmapData(data, size, LR_CREATEDIBSECTION);
        BITMAP info{};
        if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != static_cast<int>(sizeof(info))) {
            OX_INTERNAL_ERROR();
        }
        // The first picture sets the size of the image list and of the control, so the other seven
        // are expected to have the same dimensions.
        if (images == nullptr) {
            pictureSize = SIZE{info.bmWidth, info.bmHeight};
            images = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR32, 8, 0);
        }
        ImageList_Add(images, bitmap, nullptr);
        // ImageList_Add copies the pixels, so the bitmap still belongs to this loop and would leak
        // without this call.
        DeleteObject(bitmap);
    }
}

CBatesPositionStatic::~CBatesPositionStatic() {
    // The paint handler captures this object and draws from images, so it must be taken off the
    // window before the list is destroyed.
    if (IsWindow()) {
        Tesk::SetPaintHandler(m_hWnd, nullptr);
    }
    ImageList_Destroy(images);
}

// Needs the picture size from the constructor. The control keeps its top left corner from the
// dialog layout and only its size changes; false means the subclassing or the paint handler
// failed.
bool CBatesPositionStatic::Attach(int id, HWND parent) {
    HWND control = ::GetDlgItem(parent, id);
    if (!SubclassWindow(control)) {
        return false;
    }
    const OxObj::CRect place = GetChildRect(parent, control);
    ::MoveWindow(control, place.left, place.top, pictureSize.cx, pictureSize.cy, TRUE);
    return Tesk::SetPaintHandler(control, [this](Tesk::CPainter& painter) {
        RECT client{0, 0, pictureSize.cx, pictureSize.cy};
        painter.FillRect(client, GetSysColor(COLOR_BTNFACE));
        // The centre, 9, has no picture, so only the background is painted for it.
        if (position >= 0 && position <= 7) {
            painter.DrawImage(images, position, 0, 0);
        }
    });
}

void CBatesPositionStatic::SetPosition(int value) {
    int column = 0;
    int row = 0;
    // The cell itself is not used. The call is there for its range check, which sends any value
    // other than 0 to 7 and the centre to the internal error before it is stored.
    PositionCell(value, column, row);
    position = value;
    if (IsWindow()) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

LRESULT CBatesPositionStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP) {
        // The cast to short keeps the sign: a release just left of the control arrives as 65535
        // and must become -1, which counts as the left column instead of the right.
        const int x = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        const int place = BatesPositionAt(x, y, pictureSize.cx, pictureSize.cy);
        // A click on the centre keeps the current position, as the centre is not a place for a
        // stamp.
        if (place != BatesPositionCentre) {
            SetPosition(place);
        }
        return 0;
    }
    if (message == WM_KEYUP) {
        const WORD key = static_cast<WORD>(wParam);
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
            SetPosition(MoveBatesPosition(position, key));
            return 0;
        }
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- properties

CBatesPropertiesDialog::CBatesPropertiesDialog(CBatesTemplates& list_, CBatesTemplate& batesTemplate, bool isNew,
                                               int64_t number)
    : CStampStyleDialog(u"IDD_CV_BATES"), list(list_), edited(batesTemplate), numberDialog(batesTemplate, number),
      picker(batesTemplate.GetPosition()), name(batesTemplate.GetName()), nameLocked(!isNew) {
    // From here on block is the working copy of the style: OnInitDialog fills the text box from
    // it, and OnOK reads the font, size, colour and attributes back from it.
    batesTemplate.ApplyStyleTo(block);
}

CBatesPropertiesDialog::~CBatesPropertiesDialog() = default;

bool CBatesPropertiesDialog::Execute(HWND parent) {
    SetGripperVisible(false);
    return DoModal(parent) == IDOK;
}

// Joins the toolbar command's caption and the shortened number, as in "Caption (000...01234)". If
// the command is not found, only the part with the number remains.
CUnicodeString CBatesPropertiesDialog::GetNumberButtonLabel() const {
    CUnicodeString label;
    if (const CCommand* command = fontFamily.FindCommand(NumberField)) {
        label = command->GetCaption();
    }
    return label + u" (" + numberDialog.GetShortNumberText() + u")";
}

// Runs at the start and after each change in the number dialog. The bar may have no window if its
// creation failed, but the increment label is updated all the same. AutoSize follows the new text
// because the label's length varies with the number.
void CBatesPropertiesDialog::UpdateNumberButton() {
    if (insertBar && insertBar->IsWindow()) {
        insertBar->SetButtonText(NumberField, std::u16string(GetNumberButtonLabel().Ptr()));
        insertBar->EnableButton(NumberField, true);
        insertBar->AutoSize();
    }
    ::ShowWindow(GetDlgItem(IncrementLabel), numberDialog.GetIncrementOnEachPage() ? SW_SHOW : SW_HIDE);
}

bool CBatesPropertiesDialog::OnInitDialog(HWND focus) {
    InitStyleControls();
    // The insert toolbar takes the place of its placeholder.
    insertBar = std::make_unique<CCalvexToolbar>(&fontFamily);
    HWND placeholder = GetDlgItem(InsertToolbar);
    // If the toolbar can't be created, the placeholder stays and the dialog works without the bar.
    // The placeholder's rectangle is read before it is destroyed, as the bar takes it over.
    if (placeholder != nullptr && insertBar->Create(u"IDR_CV_INSERT", m_hWnd, m_hWnd, true)) {
        const OxObj::CRect place = GetChildRect(m_hWnd, placeholder);
        insertBar->SetLabelMode(2);
        ::DestroyWindow(placeholder);
        insertBar->MoveWindow(RECT{place.left, place.top, place.right, place.bottom});
        insertBar->AutoSize();
    }

    textReady = true;
    // Must come before OnTextChanged, which replaces block.Text by the expanded preview text. The
    // box has to receive the template's own text with its field markers, because OnOK saves what
    // the box holds.
    SetDlgItemText(Text, std::u16string(block.Text.Ptr()));
    OnTextChanged();
    Tesk::CEdit nameEdit(GetDlgItem(Name));
    nameEdit.SetLimitText(100);
    SetDlgItemText(Name, std::u16string(name.Ptr()));
    // An existing template is found again by its name in OnOK, so the name can't be edited here;
    // only new templates and copies have an open name box.
    nameEdit.SetReadOnly(nameLocked);
    if (!nameLocked) {
        SetWindowText(std::u16string(MSG_CV_BATES_CAPTION_NEW.UnicodeStr().Ptr()));
    }

    picker.Attach(Frame, m_hWnd);
    const OxObj::CRect group = GetChildRect(m_hWnd, GetDlgItem(PositionGroup));
    const SIZE size = picker.GetPictureSize();
    // The space for centring starts 6 pixels below the group's top edge. With a group from 10 to
    // 116 and a picture 60 high, top is 16 and the picture is placed at 16 + (100 - 60) / 2 = 36.
    const int top = group.top + 6;
    ::MoveWindow(picker, group.left + (group.Width() - size.cx) / 2, top + (group.bottom - top - size.cy) / 2, size.cx,
                 size.cy, TRUE);
    UpdateNumberButton();

    // Says how each control follows a resize of the dialog. The two toolbars are added separately
    // below, since they are windows made at run time and exist only if their creation worked.
    const std::pair<int, DWORD> anchors[] = {
            {Name, DCS_STRETCH_RIGHT},
            {NameLabel, DCS_FIXED},
            {1098, DCS_MOVE_DOWN_FIXED},
            {1097, DCS_MOVE_DOWN_FIXED},
            {Border, DCS_MOVE_DOWN_FIXED},
            {TipLink, DCS_MOVE_DOWN_FIXED},
            {ParametersGroup, DCS_STRETCH_RIGHT_MOVE_DOWN},
            {FontGroup, DCS_STRETCH_RIGHT_MOVE_DOWN},
            {Text, DCS_STRETCH_RIGHT_MOVE_DOWN},
            {FontName, DCS_STRETCH_RIGHT_MOVE_DOWN},
            {SetNumberLink, DCS_MOVE_CORNER},
            {1096, DCS_MOVE_CORNER},
            {FontSize, DCS_MOVE_CORNER},
            {Colour, DCS_MOVE_CORNER},
            {IDOK, DCS_MOVE_CORNER},
            {IDCANCEL, DCS_MOVE_CORNER},
            {IncrementLabel, DCS_MOVE_CORNER},
            {Frame, DCS_MOVE_CORNER},
            {PositionGroup, DCS_MOVE_CORNER},
            {Preview, DCS_STRETCH_BOTH},
    };
    for (const auto& [id, flags] : anchors) {
        // An id without a control in the dialog is skipped, so the table may list more than the
        // resource contains.
        if (HWND control = GetDlgItem(id)) {
            Controls.Add(control, flags);
        }
    }
    if (fontBar && fontBar->IsWindow()) {
        Controls.Add(fontBar->GetSafeHwnd(), DCS_MOVE_CORNER);
    }
    if (insertBar->IsWindow()) {
        Controls.Add(insertBar->GetSafeHwnd(), DCS_MOVE_DOWN_FIXED);
    }
    const bool result = CStampStyleDialog::OnInitDialog(focus);
    DoUpdateUI();
    return result;
}

// Builds the preview text from the typed one: dates first, then the page number as page 1, then
// the Bates number with the number dialog's current values. Only block.Text takes the result; the
// typed text keeps its markers.
void CBatesPropertiesDialog::OnTextChanged() {
    const CUnicodeString dated = ExpandDateFields(CUnicodeString(GetTypedText()), false);
    block.Text = ExpandBatesNumberField(ExpandPageNumberField(dated, 1), numberDialog.GetNumber(),
                                        numberDialog.GetDigitCount());
    RefreshPreview();
}

void CBatesPropertiesDialog::InsertField(const CUnicodeString& field) {
    Tesk::CEdit text(GetDlgItem(Text));
    int start = 0;
    int end = 0;
    text.GetSel(start, end);
    const std::u16string typed = GetTypedText();
    std::u16string inserted = u"<" + std::u16string(field.Ptr()) + u"/>";
    // The blanks depend on the neighbours of the selection, and the ends of the text need none.
    // With the caret between "Nr" and "5", field n is inserted as " <n/> " and gives "Nr <n/> 5";
    // in an empty box it is just "<n/>".
    if (end < static_cast<int>(typed.size()) && !IsBlank(typed[static_cast<size_t>(end)])) {
        inserted += u" ";
    }
    if (start > 0 && start <= static_cast<int>(typed.size()) && !IsBlank(typed[static_cast<size_t>(start - 1)])) {
        inserted = u" " + inserted;
    }
    text.ReplaceSel(inserted);
}

bool CBatesPropertiesDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    switch (id) {
    case NumberField:
        InsertField(u"n");
        return true;
    case PageField:
        InsertField(u"p");
        return true;
    case DateField:
        InsertField(u"d");
        return true;
    case TimeField:
        InsertField(u"time");
        return true;
    case SetNumberLink:
        if (notifyCode == BN_CLICKED) {
            // The number dialog is a member, so opening it again shows the values last accepted.
            // It returns false for a cancel and for an unchanged OK, and in both cases the button
            // and preview are still right.
            if (numberDialog.Execute(m_hWnd)) {
                UpdateNumberButton();
                OnTextChanged();
            }
            return true;
        }
        break;
    default:
        break;
    }
    return CStampStyleDialog::OnCommand(id, notifyCode, control);
}

// Keeps OK disabled until the text is present and supported and the name is not empty after
// normalizing, so a name that normalizes to nothing doesn't count. A dialog without a name box is
// judged by its text alone.
void CBatesPropertiesDialog::DoUpdateUI() {
    const CUnicodeString typed(GetTypedText());
    HWND nameEdit = GetDlgItem(Name);
    const bool usable = !typed.IsEmpty() && IsStampTextSupported(typed) &&
                        (nameEdit == nullptr || !NormalizeTemplateName(CUnicodeString(GetDlgItemText(Name))).IsEmpty());
    ::EnableWindow(GetDlgItem(IDOK), usable);
    CStampStyleDialog::DoUpdateUI();
}

// Gathers everything in a separate template first, so that a return before the list is touched,
// for an empty name or a refused overwrite, changes nothing and leaves the dialog open.
void CBatesPropertiesDialog::OnOK() {
    OxObj::CPtr<CBatesTemplate> made(new CBatesTemplate());
    // Taken from the text box and not from block.Text, where the fields have already been replaced
    // by today's values and the current number.
    made->SetText(CUnicodeString(GetTypedText()));
    made->SetFontName(block.FontName);
    made->SetSize(block.Size);
    made->SetColor(block.Color);
    // SA_Bates is masked out here, so the template's stored attributes never carry that bit.
    made->SetAttributes(block.Attributes & ~static_cast<DWORD>(SA_Bates));
    made->SetName(nameLocked ? edited.GetName() : NormalizeTemplateName(CUnicodeString(GetDlgItemText(Name))));
    made->SetPosition(picker.GetPosition());
    made->SetIncrementOnEachPage(numberDialog.GetIncrementOnEachPage());
    made->SetDigitCount(numberDialog.GetDigitCount());
    if (made->GetName().IsEmpty()) {
        return;
    }
    const int existing = FindBates(list, made->GetName());
    if (existing >= 0) {
        // With a locked name the match is the template being edited, so no question is asked. With
        // a free name it is another template that would be replaced, and the user has to agree.
        if (!nameLocked && Tesk::TeskMessageBox(m_hWnd, MSG_CV_BATES_OVERWRITE.UnicodeStr().Ptr(), u"",
                                                MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return;
        }
        CBatesTemplate& listed = *list[existing];
        listed.CopyKeepingIdentificator(*made);
        // The counter of a listed template is written only after OK in the number dialog, so a
        // change of font or position alone doesn't reset the numbering.
        if (numberDialog.IsConfirmed()) {
            listed.WriteNextNumber(numberDialog.GetNumber());
            listed.ReadNextNumber();
        }
        EndDialog(IDOK);
        return;
    }
    // A template new to the list gets its own identificator and starts its counter at the number
    // shown, even if the number dialog was never opened.
    made->CreateIdentificator();
    made->WriteNextNumber(numberDialog.GetNumber());
    list.Add(made);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------- manager

CManageBatesDialog::CManageBatesDialog(CBatesTemplates& list_)
    : CTemplateManagerDialog(u"IDD_CV_BATES_MANAGE"), list(list_) {}

// Tries the base name, then adds " (1)", " (2)" and so on until one is free: with the base and "
// (1)" taken, the result ends in " (2)". The list is finite, so the loop ends.
CUnicodeString CManageBatesDialog::ProposeName(const CBatesTemplates& list) {
    const CUnicodeString base = MSG_CV_BATES_TEMPLATE_NAME.UnicodeStr();
    CUnicodeString proposed = base;
    for (int n = 1; FindBates(list, proposed) >= 0; n++) {
        proposed = base + u" (" + Decimal(n) + u")";
    }
    return proposed;
}

void MakeBatesPreviewBlock(CStampBlock& block, CBatesTemplate& profile, int64_t number) {
    // A letter page in points: the stamp keeps the size it has on paper.
    block.PageWidth = 612;
    block.PageHeight = 792;
    // At 72 units to the inch the page of 612 x 792 is 8.5 x 11 inches.
    block.Resolution = 72;
    block.Measure = nullptr;
    profile.ApplyToPage(block, 1, number);
    // The preview shows the stamp itself, not its place on the page.
    block.Rects[0] = CStampRect{0, 0, block.Rects[0].Width(), block.Rects[0].Height()};
    MeasureStampBlock(block);
}

void CManageBatesDialog::ShowTemplate(int index) {
    CBatesTemplate& shown = *list[index];
    MakeBatesPreviewBlock(block, shown, shown.ReadNextNumber());
}

// The new template only supplies starting values. The dialog's OnOK builds the one that enters the
// list, so a cancel leaves the list untouched.
void CManageBatesDialog::OnNew() {
    OxObj::CPtr<CBatesTemplate> fresh(new CBatesTemplate(ProposeName(list)));
    CBatesPropertiesDialog dialog(list, *fresh, true, -1);
    if (dialog.Execute(m_hWnd)) {
        Refill(list[list.Size() - 1]->GetName());
    }
}

void CManageBatesDialog::OnCopy(int index) {
    OxObj::CPtr<CBatesTemplate> copy(new CBatesTemplate());
    copy->CopyKeepingIdentificator(*list[index]);
    // The name is set after the copying, so that the original's name can't replace it. The dialog
    // is opened as for a new template, which leaves the proposed name open to change.
    copy->SetName(list[index]->GetName() + u" " + MSG_CV_BATES_TEMPLATE_COPY.UnicodeStr());
    CBatesPropertiesDialog dialog(list, *copy, true, -1);
    if (dialog.Execute(m_hWnd)) {
        Refill(list[list.Size() - 1]->GetName());
    }
}

void CManageBatesDialog::OnEdit(int index) {
    // The dialog keeps only a plain reference to the template, so this pointer is declared before
    // it and outlives it.
    const OxObj::CPtr<CBatesTemplate> edited(list[index]);
    CBatesPropertiesDialog dialog(list, *edited, false, edited->ReadNextNumber());
    if (dialog.Execute(m_hWnd)) {
        Refill(edited->GetName());
    }
}

// ---------------------------------------------------------------- entry points

CUnicodeString RunBatesTemplateManager(HWND parent, const CUnicodeString& selected, CBatesTemplates& list) {
    CManageBatesDialog dialog(list);
    dialog.SetInitialSelection(selected);
    dialog.Execute(parent);
    const CUnicodeString chosen = dialog.GetSelectedName();
    // Stored however the dialog was closed, because the manager's commands have already changed
    // the list by then and there is no undoing them.
    StoreBatesList(list);
    return chosen;
}

CUnicodeString RunBatesTemplateManager(HWND parent, const CUnicodeString& selected) {
    return RunBatesTemplateManager(parent, selected, GetShellSettings().BatesTemplates);
}

bool EditBatesTemplate(HWND parent, const CUnicodeString& name, CBatesTemplates& list) {
    // An empty name and an unlisted one both give -1 and open the dialog for a new template; the
    // first gets a proposed name, the second keeps the name asked for.
    const int index = name.IsEmpty() ? -1 : FindBates(list, name);
    OxObj::CPtr<CBatesTemplate> shown =
            index >= 0 ? list[index]
                       : OxObj::CPtr<CBatesTemplate>(
                                 new CBatesTemplate(name.IsEmpty() ? CManageBatesDialog::ProposeName(list) : name));
    CBatesPropertiesDialog dialog(list, *shown, index < 0, index >= 0 ? shown->ReadNextNumber() : -1);
    const bool saved = dialog.Execute(parent);
    if (saved) {
        StoreBatesList(list);
    }
    return saved;
}

bool EditBatesTemplate(HWND parent, const CUnicodeString& name) {
    return EditBatesTemplate(parent, name, GetShellSettings().BatesTemplates);
}

bool RunBatesNumberDialog(HWND parent, const CUnicodeString& name, CBatesTemplates& list) {
    const int index = FindBates(list, name);
    if (index < 0) {
        return false;
    }
    CBatesTemplate& profile = *list[index];
    CBatesNumberDialog dialog(profile, -1);
    // An OK that changed nothing also counts as false here, so neither the counter nor the list is
    // written.
    if (!dialog.Execute(parent)) {
        return false;
    }
    // The profile is a reference into the list, so these calls change the listed template itself
    // and must come before the list is stored.
    profile.SetDigitCount(dialog.GetDigitCount());
    profile.SetIncrementOnEachPage(dialog.GetIncrementOnEachPage());
    profile.WriteNextNumber(dialog.GetNumber());
    profile.ReadNextNumber();
    StoreBatesList(list);
    return true;
}

bool RunBatesNumberDialog(HWND parent, const CUnicodeString& name) {
    return RunBatesNumberDialog(parent, name, GetShellSettings().BatesTemplates);
}
