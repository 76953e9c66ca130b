// The stamp and Bates dialogs driven offscreen as a user drives them: typed
// texts, clicks and nested dialogs, with the template lists and the settings
// they leave.
#include "Options/Stamps/BatesDialogs.h"
#include "Options/Stamps/StampDialogs.h"
#include "Base/Application/StartupMessages.h"
#include "TestSupport/ModalTestSupport.h"
#include "Tesk/ModalState.h"
#include "Tesk/QtAccess.h"
#include "TestSupport/UiTestSupport.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

using OxObj::CUnicodeString;

namespace {

// Each test arms its steps with a zero-delay timer and then makes the blocking modal call, so the
// steps run inside the dialog's own message loop and their last click ends it. Steps for a nested
// dialog are armed with WhenModal before the click that opens it. What a dialog leaves is checked
// after the modal call returns, in the template list, the block or the stored settings.
class StampDialogs : public UiTest::CUiTest {};

// Sends the command straight to the dialog and returns only when its handler has finished, nested
// dialogs included. The control itself isn't asked, so a disabled button would be "clicked" as
// well; tests that care look at IsWindowEnabled themselves.
void Click(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Like Click, for any notification code. It is needed where a control is changed from code, since
// calls such as SetCurSel don't send the notification a user's choice would.
void Notify(HWND dialog, int id, WORD code) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Replaces the whole text instead of adding keystrokes, so the dialog sees one change per call.
// The tests read the dialog's reaction directly afterwards.
void Type(HWND dialog, int id, const std::u16string& text) { ::SetWindowTextW(::GetDlgItem(dialog, id), text.c_str()); }

// A typed size: the edit's change reaches the dialog as the box reports it.
void TypeSize(HWND dialog, const std::u16string& text) {
    Type(dialog, StampControls::FontSize, text);
    Notify(dialog, StampControls::FontSize, CBN_EDITCHANGE);
}

std::u16string Text(HWND dialog, int id) { return ::GetWindowTextW(::GetDlgItem(dialog, id)); }

using AppTest::CurrentModal;
using AppTest::WhenModal;

// Goes from the window handle back to the dialog object; the result is null when the window
// belongs to another class.
template <typename T>
T* DialogOf(HWND window) {
    return dynamic_cast<T*>(Tesk::CWindow::FromHandle(window));
}

// Renders the widget into an image, so nothing has to be visible on a screen. The tests index the
// image with client coordinates, which relies on one client unit being one image pixel.
QImage Picture(HWND window) { return Tesk::GetWidget(window)->grab().toImage(); }

// Counts the pixels of rect that pass the test, right and bottom exclusive. The rectangle is first
// clipped to the image, because QImage::pixel must not be asked for a point outside; a rectangle
// wholly outside gives 0.
int CountPixels(const QImage& image, const RECT& rect, const std::function<bool(QRgb)>& test) {
    int count = 0;
    for (int y = std::max<LONG>(rect.top, 0); y < std::min<LONG>(rect.bottom, image.height()); y++) {
        for (int x = std::max<LONG>(rect.left, 0); x < std::min<LONG>(rect.right, image.width()); x++) {
            count += test(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// qGray weights the channels 11, 16 and 5 of 32, so strong colours can count as dark too: pure red
// gives 255 * 11 / 32 = 87, below 100, while white gives 255.
bool IsDark(QRgb pixel) { return qGray(pixel) < 100; }

TEST_F(StampDialogs, BatesProfileCreatedCopiedAndDeletedThroughTheManagerIsStored) {
    CBatesTemplates list;
    HWND manager = nullptr;
    int64_t copyCounterBefore = 0;
    CUnicodeString originalId;
    QTimer::singleShot(0, [&] {
        manager = CurrentModal();
        ASSERT_NE(manager, nullptr);
        // New: a name, a text with the number field, six digits, bottom right.
        WhenModal(manager, [&](HWND properties) {
            auto* dialog = DialogOf<CBatesPropertiesDialog>(properties);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(Text(properties, StampControls::Name), u"New profile");
            // The blanks around the name check the trimming: the later steps expect "Exhibit Copy"
            // as the copy's name and select the profile as "Exhibit".
            Type(properties, StampControls::Name, u"  Exhibit ");
            Type(properties, StampControls::Text, u"EX-<n/>");
            Tesk::CComboBox fonts(::GetDlgItem(properties, StampControls::FontName));
            ASSERT_GT(fonts.GetCount(), 0);
            // Takes the last font, whatever fonts the machine has; the notification that follows
            // tells the dialog, as SetCurSel alone stays silent.
            fonts.SetCurSel(fonts.GetCount() - 1);
            Notify(properties, StampControls::FontName, CBN_SELCHANGE);
            WhenModal(properties, [](HWND number) {
                // The digit count alone is typed; the number 1 must then be padded anew from the
                // default four digits to six.
                Type(number, 1175, u"6");
                EXPECT_EQ(Text(number, 1119), u"000001");
                Click(number, IDOK);
            });
            Click(properties, 1170);
            EXPECT_EQ(dialog->GetNumberDialog().GetDigitCount(), 6);
            // The block holds the expanded text: "EX-<n/>" with number 1 and six digits gives
            // "EX-000001". The template keeps the field itself, as the check on the stored profile
            // shows.
            EXPECT_EQ(dialog->GetBlock().Text, u"EX-000001");
            const SIZE picture = dialog->GetPositionPicker().GetPictureSize();
            ::SendMessageW(dialog->GetPositionPicker(), WM_LBUTTONUP, 0,
                           MAKELPARAM(static_cast<WORD>(picture.cx - 2), static_cast<WORD>(picture.cy - 2)));
            EXPECT_EQ(dialog->GetPositionPicker().GetPosition(), BP_BottomRight);
            Click(properties, IDOK);
        });
        // Returns only after the properties dialog has closed, so the list can be checked on the
        // next line.
        Click(manager, 1001);
        ASSERT_EQ(list.Size(), 1);
        originalId = list[0]->GetIdentificator();
        // Moves the first profile's counter away from 1. A copy that shared its identificator
        // would then read 41 instead of 1.
        list[0]->WriteNextNumber(41);

        // Copy under another name: a counter of its own, starting at 1.
        WhenModal(manager, [&](HWND properties) {
            EXPECT_EQ(Text(properties, StampControls::Name), u"Exhibit Copy");
            EXPECT_EQ(DialogOf<CBatesPropertiesDialog>(properties)->GetNumberDialog().GetNumber(), 1);
            Type(properties, StampControls::Name, u"Smith");
            Click(properties, IDOK);
        });
        Click(manager, 1169);
        ASSERT_EQ(list.Size(), 2);
        copyCounterBefore = list[1]->ReadNextNumber();

        // Delete the first: the list box keeps only the copy.
        DialogOf<CManageBatesDialog>(manager)->SelectName(u"Exhibit");
        Click(manager, 1100);
        EXPECT_EQ(Tesk::CListBox(::GetDlgItem(manager, 1099)).GetCount(), 1);
        Click(manager, IDOK);
    });
    const CUnicodeString chosen = RunBatesTemplateManager(nullptr, CUnicodeString(), list);
    EXPECT_EQ(chosen, u"Smith");
    EXPECT_EQ(copyCounterBefore, 1);

    // Loads into a fresh array, so the checks below see what was written to the settings and not
    // the objects the manager worked on.
    CBatesTemplates stored;
    LoadBatesTemplates(stored, BatesSection);
    ASSERT_EQ(stored.Size(), 1);
    CBatesTemplate& smith = *stored[0];
    EXPECT_EQ(smith.GetName(), u"Smith");
    EXPECT_EQ(smith.GetText(), u"EX-<n/>");
    EXPECT_EQ(smith.GetDigitCount(), 6);
    EXPECT_EQ(smith.GetPosition(), BP_BottomRight);
    // Text, digit count and position come over with the copy, but the identificator must not: two
    // profiles with the same one would draw from the same counter.
    EXPECT_NE(smith.GetIdentificator(), originalId);
    EXPECT_EQ(smith.ReadNextNumber(), 1);
}

TEST_F(StampDialogs, NumberDialogKeepsDigitsAndNumberInStep) {
    CBatesTemplate profile(u"P");
    profile.SetDigitCount(4);
    CBatesNumberDialog dialog(profile, 42);
    QTimer::singleShot(0, [&] {
        const HWND window = dialog.GetSafeHwnd();
        EXPECT_EQ(Text(window, 1119), u"0042");
        Type(window, 1119, u"0042");
        EXPECT_EQ(Text(window, 1175), u"4");
        // A shorter text pulls the digit count down to its length, here from 4 to 2. A longer one
        // doesn't push it up: 12345 below leaves the count at 4.
        Type(window, 1119, u"42");
        EXPECT_EQ(Text(window, 1175), u"2");
        Type(window, 1175, u"4");
        Type(window, 1119, u"12345");
        EXPECT_EQ(Text(window, 1175), u"4");
        Type(window, 1119, u"42");
        Type(window, 1175, u"6");
        EXPECT_EQ(Text(window, 1119), u"000042");
        // A count above 18 is put back to the stored one.
        Type(window, 1175, u"19");
        // The count returns to the profile's 4, not to the 6 typed just before, and the number is
        // padded to match, from 000042 to 0042.
        EXPECT_EQ(Text(window, 1175), u"4");
        EXPECT_EQ(Text(window, 1119), u"0042");
        // OK with the values as they were closes as cancelled, confirmed.
        Click(window, IDOK);
    });
    // Execute reports a change, IsConfirmed reports the OK. A caller that looks at Execute alone
    // can't tell an unchanged OK from a cancel.
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_TRUE(dialog.IsConfirmed());

    // The short text needs no open dialog. Twelve digits shrink to the first three and last five,
    // nine stay whole, and a number below the digit count is padded, 7 to 0007.
    CBatesNumberDialog shortened(profile, 123456789012);
    EXPECT_EQ(shortened.GetShortNumberText(), u"123...89012");
    CBatesNumberDialog whole(profile, 123456789);
    EXPECT_EQ(whole.GetShortNumberText(), u"123456789");
    CBatesNumberDialog padded(profile, 7);
    EXPECT_EQ(padded.GetShortNumberText(), u"0007");
}

TEST_F(StampDialogs, StampDialogProposesAFreeNameTypesSizesAndPreviewsTheText) {
    // Both "New stamp" and "New stamp (1)" are taken, so the first free proposal is "New stamp
    // (2)".
    CStampTemplates list;
    list.Add(OxObj::CPtr<IStampTemplate>(new CStampTemplate(u"New stamp")));
    list.Add(OxObj::CPtr<IStampTemplate>(new CStampTemplate(u"New stamp (1)")));
    CStampPropertiesDialog dialog(list, nullptr, true);
    QTimer::singleShot(0, [&] {
        const HWND window = dialog.GetSafeHwnd();
        EXPECT_EQ(Text(window, StampControls::Name), u"New stamp (2)");
        // Sizes: a third digit is refused, 7 waits, 99 applies, 7 on leaving is undone.
        TypeSize(window, u"24");
        EXPECT_EQ(dialog.GetBlock().Size, 24);
        TypeSize(window, u"7");
        EXPECT_EQ(dialog.GetBlock().Size, 24);
        Notify(window, StampControls::FontSize, CBN_KILLFOCUS);
        EXPECT_EQ(Text(window, StampControls::FontSize), u"24");
        TypeSize(window, u"991");
        EXPECT_EQ(Text(window, StampControls::FontSize), u"99");
        EXPECT_EQ(dialog.GetBlock().Size, 99);
        // Puts back the size the saved template is checked for at the end of the test.
        TypeSize(window, u"24");

        // The date field shows today's date; a malformed one the invalid-format text.
        Type(window, StampControls::Text, u"<d/>");
        EXPECT_EQ(dialog.GetBlock().Text, FormatCurrentTime(u"%x"));
        // A tag that isn't closed yet stays as typed, so half-written fields don't raise the error
        // text. The closed tag below, with the conversion %Q that stamps don't offer, does.
        Type(window, StampControls::Text, u"<d");
        EXPECT_EQ(dialog.GetBlock().Text, u"<d");
        Type(window, StampControls::Text, u"<date %Q/>");
        EXPECT_EQ(dialog.GetBlock().Text, MSG_CV_STAMP_INVALID_FORMAT.UnicodeStr());

        // A bordered stamp: the ring in the stamp's colour, the box in its light fill, the text inside.
        Type(window, StampControls::Text, u"PAID");
        dialog.CopyToTemplate(*dynamic_cast<CStampTemplate*>(list[0].Get()));
        const HWND preview = ::GetDlgItem(window, StampControls::Preview);
        const QImage picture = Picture(preview);
        RECT client{0, 0, 0, 0};
        ::GetClientRect(preview, &client);
        // Computes the layout from the same client area and block, so the pixel checks take their
        // places from the plan and not from fixed coordinates.
        const CStampPreviewPlan plan = PlanStampPreview(client, dialog.GetBlock());
        ASSERT_TRUE(plan.ShowsStamp);
        EXPECT_EQ(picture.pixel(1, 1), qRgb(255, 255, 255));
        EXPECT_GT(CountPixels(picture, plan.Text, IsDark), 10);
        // The strip above the stamp, ending one row short of its top edge; no text or frame may
        // spill into it.
        const RECT outside{client.left, client.top, client.right, plan.Stamp.top - 1};
        EXPECT_EQ(CountPixels(picture, outside, IsDark), 0);
        const int middle = (plan.Stamp.top + plan.Stamp.bottom) / 2;
        const COLORREF colour = dialog.GetBlock().Color;
        const COLORREF light = LightStampColour(colour);
        // The channels are taken apart because COLORREF keeps red in its lowest byte and QRgb
        // keeps blue there; comparing the raw values would swap the two.
        EXPECT_EQ(picture.pixel(plan.Stamp.left, middle),
                  qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        EXPECT_EQ(picture.pixel(plan.Stamp.left + plan.FrameWidth + 1, middle),
                  qRgb(GetRValue(light), GetGValue(light), GetBValue(light)));

        // No text: the red prompt.
        Type(window, StampControls::Text, u"");
        const QImage prompt = Picture(preview);
        EXPECT_GT(CountPixels(prompt, client, [](QRgb pixel) { return pixel == qRgb(255, 0, 0); }), 10);
        // Button states are refreshed by DoUpdateUI, so it is called by hand before each look at
        // the OK button.
        dialog.DoUpdateUI();
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
        Type(window, StampControls::Text, u"PAID <d/>");
        dialog.DoUpdateUI();
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
        Click(window, IDOK);
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
    ASSERT_EQ(list.Size(), 3);
    // A new stamp goes to the front of the list, ahead of the two that were there.
    EXPECT_EQ(list[0]->GetName(), u"New stamp (2)");
    // The template keeps the field, not the date shown in the preview, so that later uses expand
    // it to their own day.
    EXPECT_EQ(list[0]->GetText(), u"PAID <d/>");
    EXPECT_EQ(list[0]->GetSize(), 24);
}

// Fills the list exactly to its limit with the distinct names T0 to T19; the overwrite step below
// relies on T7 being among them.
CStampTemplates FullStampList() {
    CStampTemplates list;
    for (int i = 0; i < MaxStampTemplates; i++) {
        list.Add(OxObj::CPtr<IStampTemplate>(new CStampTemplate(CUnicodeString::FromUtf8("T" + std::to_string(i)))));
    }
    return list;
}

TEST_F(StampDialogs, AFullStampListRefusesOneMore) {
    CStampTemplates list = FullStampList();
    // The manager's New and Copy show the limit message and open nothing.
    QTimer::singleShot(0, [&] {
        const HWND manager = CurrentModal();
        Click(manager, 1001);
        EXPECT_EQ(CurrentModal(), manager);
        Click(manager, 1169);
        EXPECT_EQ(CurrentModal(), manager);
        Click(manager, IDOK);
    });
    RunStampTemplateManager(nullptr, list);
    EXPECT_EQ(list.Size(), MaxStampTemplates);

    // Saving under a new name shows the limit dialog and keeps the save dialog open;
    // under an existing name (overwrite confirmed) it succeeds and comes first.
    OxObj::CPtr<CStampTemplate> saved(new CStampTemplate());
    saved->SetText(u"APPROVED");
    CNewStampDialog save(list, saved);
    // Proves that the nested steps ran: expectations inside a callback that is never called would
    // otherwise go unnoticed.
    bool limitShown = false;
    QTimer::singleShot(0, [&] {
        const HWND window = save.GetSafeHwnd();
        EXPECT_EQ(Text(window, 1099), u"New stamp");
        WhenModal(window, [&](HWND limit) {
            limitShown = true;
            // The 20 repeats MaxStampTemplates as text, so the two have to change together.
            EXPECT_NE(Text(limit, 1144).find(u"20"), std::u16string::npos);
            EXPECT_NE(Text(limit, 1144).find(u"'Manage Stamps'"), std::u16string::npos);
            Click(limit, IDCANCEL);
        });
        Click(window, IDOK);
        EXPECT_TRUE(limitShown);
        EXPECT_TRUE(save.IsWindow());
        Type(window, 1099, u"T7");
        Click(window, IDOK);
    });
    EXPECT_TRUE(save.Execute(nullptr));
    // Overwriting replaces the old T7 instead of adding to it, so the full list stays at its
    // limit.
    ASSERT_EQ(list.Size(), MaxStampTemplates);
    EXPECT_EQ(list[0]->GetName(), u"T7");
    EXPECT_EQ(list[0]->GetText(), u"APPROVED");
}

TEST_F(StampDialogs, PageStampWithoutPdfOutputIsLockedAndAppliesNothing) {
    CStampTemplates list;
    CStampBlock page;
    page.Text = u"DRAFT";
    page.FontName = u"Times New Roman";
    page.Size = 16;
    page.Rects.Add(CStampRect{100, 200, 160, 220});
    // The last argument, true, opens the page stamp locked; the second dialog below passes false
    // and can be edited.
    CStampPropertiesDialog locked(list, page, true);
    QTimer::singleShot(0, [&] {
        const HWND window = locked.GetSafeHwnd();
        locked.DoUpdateUI();
        // A stamp on a page has no template name, so the dialog comes without the name box.
        EXPECT_EQ(::GetDlgItem(window, StampControls::Name), nullptr);
        EXPECT_EQ(Text(window, 1141), std::u16string(MSG_CV_STAMP_DISABLE.UnicodeStr().Ptr()));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
        for (int id : {StampControls::Text, StampControls::FontName, StampControls::FontSize, StampControls::Border}) {
            EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, id))) << id;
        }
        Click(window, IDCANCEL);
    });
    EXPECT_FALSE(locked.Execute(nullptr));
    EXPECT_TRUE(list.IsEmpty());

    // Open: the edited stamp keeps its place and reaches the page only through ApplyToBlock.
    CStampPropertiesDialog open(list, page, false);
    QTimer::singleShot(0, [&] {
        const HWND window = open.GetSafeHwnd();
        Type(window, StampControls::Text, u"FINAL <d");
        Click(window, StampControls::Bold);
        Click(window, IDOK);
    });
    ASSERT_TRUE(open.Execute(nullptr));
    // OK alone leaves the page's block as it was: the dialog edits its own copy until ApplyToBlock
    // writes it out.
    EXPECT_EQ(page.Text, u"DRAFT");
    open.ApplyToBlock(page);
    EXPECT_EQ(page.Text, u"FINAL <d");
    EXPECT_EQ(page.Attributes & SA_Bold, static_cast<DWORD>(SA_Bold));
    ASSERT_EQ(page.Rects.Size(), 1);
    // Only the top left corner is compared, since the new text in bold may take another width and
    // height.
    EXPECT_EQ(page.Rects[0].Left, 100);
    EXPECT_EQ(page.Rects[0].Top, 200);
}

TEST_F(StampDialogs, BatesProfileSavedUnderATakenNameReplacesItsSettingsAndKeepsItsCounter) {
    CBatesTemplates list;
    OxObj::CPtr<CBatesTemplate> listed(new CBatesTemplate(u"Exhibit"));
    // Must come before the counter is written, because the identificator forms the counter's key
    // in the settings.
    listed->CreateIdentificator();
    listed->WriteNextNumber(77);
    list.Add(listed);
    const CUnicodeString identificator = listed->GetIdentificator();

    OxObj::CPtr<CBatesTemplate> fresh(new CBatesTemplate(CManageBatesDialog::ProposeName(list)));
    CBatesPropertiesDialog dialog(list, *fresh, true, -1);
    QTimer::singleShot(0, [&] {
        const HWND window = dialog.GetSafeHwnd();
        // A new profile numbers from 1 with four digits.
        EXPECT_NE(dialog.GetNumberButtonLabel().Find(u"(0001)"), -1);
        // A field typed between two letters is kept apart from both.
        Type(window, StampControls::Text, u"ab");
        // Puts the caret between the two letters without selecting anything, so the insertion
        // replaces neither of them.
        Tesk::CEdit(::GetDlgItem(window, StampControls::Text)).SetSel(1, 1);
        dialog.InsertField(u"n");
        EXPECT_EQ(Text(window, StampControls::Text), u"a <n/> b");
        EXPECT_EQ(dialog.GetBlock().Text, u"a 0001 b");
        // Save waits for a name.
        Type(window, StampControls::Name, u" ");
        dialog.DoUpdateUI();
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
        // A taken name doesn't disable OK; the conflict is raised only when OK is clicked.
        Type(window, StampControls::Name, u"Exhibit");
        dialog.DoUpdateUI();
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
        // The overwrite question is answered with its default, OK.
        Click(window, IDOK);
    });
    ASSERT_TRUE(dialog.Execute(nullptr));
    // Still one profile: the listed one has the new text but keeps its own identificator, and with
    // it the counter that stands at 77.
    ASSERT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0]->GetText(), u"a <n/> b");
    EXPECT_EQ(list[0]->GetIdentificator(), identificator);
    // The number dialog was never confirmed: the counter goes on.
    EXPECT_EQ(list[0]->ReadNextNumber(), 77);
}

} // namespace
