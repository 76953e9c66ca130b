// The conversion pane with its target combo, output pane and export option
// panes, driven offscreen: which panes each target shows, the choices that
// end in the "Export" section, the Bates profile choice and the output name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "TestSupport/AppTestSupport.h"
#include "MainUi/Convert/ConvertOptionsPane.h"

#include <algorithm>
#include <map>
#include <filesystem>
#include <set>
#include "OxObj/Exception.h"
#include "TestSupport/ProgramResourceModules.h"
#include "SharedToolset/Timer.h"
#include "Options/Settings/ShellSettings.h"
#include "Tesk/App.h"
#include "Tesk/QtAccess.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Window.h"

namespace {

using OxObj::CUnicodeString;

// The pane's parent, noting the commands that reach it.
class CCommandHost : public Tesk::CWindow {
public:
    // Notes the command first and then passes every message on, so the host still handles it as a
    // plain window would. A test can therefore count commands without changing what the pane sees.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            // The low word holds the control or command id. The high word, the notification code,
            // is dropped, so two different notifications of one control count as the same command.
            Commands.push_back(LOWORD(wParam));
        }
        return CWindow::WindowProc(message, wParam, lParam);
    }
    int Count(WORD command) const { return static_cast<int>(std::count(Commands.begin(), Commands.end(), command)); }
    // In order of arrival and never emptied by the host itself. A test that wants an exact count
    // clears it just before the step it measures.
    std::vector<WORD> Commands;
};

// A left click in the middle of the control, as the mouse gives it.
void ClickControl(HWND control) {
    QWidget* widget = Tesk::GetWidget(control);
    // A fatal assertion leaves only this helper. The calling test runs on, and its next
    // expectation then fails as well because no click was made.
    ASSERT_NE(widget, nullptr);
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    // The press reports the left button as held, while the release below reports no held button,
    // since Qt gives the state after the event. Both use widget coordinates plus the matching
    // global point.
    QMouseEvent press(QEvent::MouseButtonPress, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent runs the handlers before it returns, so a direct result can be checked at once.
    // Messages the handlers post still need PumpMessages.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Gives the child's place relative to the parent's outer window rectangle, not its client area.
// With the parent at (10, 20) and the child's corner at (60, 50) the result starts at (50, 30), so
// moving the parent changes nothing.
RECT ChildRect(HWND parent, HWND child) {
    RECT rect = Tesk::CWindow(child).GetWindowRect();
    const RECT origin = Tesk::CWindow(parent).GetWindowRect();
    return RECT{rect.left - origin.left, rect.top - origin.top, rect.right - origin.left, rect.bottom - origin.top};
}

class ConvertPaneTest : public AppTest::CProgramResourceModulesTest {
protected:
    // The base class comes first, and the application must exist before the host window is made.
    // If the ASSERT fails, gtest skips the test body but still runs TearDown.
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        // The host has to be visible itself: a child of a hidden window never counts as visible,
        // and every Visible() check below would give false.
        ASSERT_TRUE(host.Create(u"ConvertPaneTest", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 700}));
    }
    void TearDown() override {
        // The callbacks are set through a free function and would outlast the test, so they are
        // taken back here. A pane local to the test body is already gone when TearDown runs, so
        // the host is destroyed after its children.
        SetBatesProfileDialogs(nullptr, nullptr);
        host.DestroyWindow();
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }
    // A missing control counts as not visible, so EXPECT_FALSE(Visible(...)) also passes for an id
    // that does not exist. A control inside a hidden pane is not visible either, whatever its own
    // style says.
    bool Visible(HWND window) const { return window != nullptr && ::IsWindowVisible(window); }
    // Reads the texts in the order the box shows them, which need not be the order they were added
    // in. The wrapper only borrows the pane's control and lets go of it before it is destroyed.
    std::vector<std::u16string> ComboTexts(const Tesk::CDialog& pane, int id) const {
        Tesk::CComboBox combo;
        combo.Attach(pane.GetDlgItem(id));
        std::vector<std::u16string> texts;
        for (int i = 0; i < combo.GetCount(); ++i) {
            texts.push_back(combo.GetLBText(i));
        }
        combo.Detach();
        return texts;
    }
    std::u16string ComboSelection(const Tesk::CDialog& pane, int id) const {
        Tesk::CComboBox combo;
        combo.Attach(pane.GetDlgItem(id));
        // Without a selection GetCurSel is negative and the result is an empty text, so asking for
        // an item at -1 is avoided.
        const std::u16string text = combo.GetCurSel() >= 0 ? combo.GetLBText(combo.GetCurSel()) : u"";
        combo.Detach();
        return text;
    }

    // gtest builds a new fixture for each test, so a setting changed here does not reach the next
    // one. The tips tests set ShowTips on it and expect the pane to follow.
    CShellSettings shell;
    CCommandHost host;
};

TEST_F(ConvertPaneTest, EachTargetShowsItsPanes) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    // No format mask was set, so this is the default list. The active document target,
    // ET_WordDocument, is not in it; tests that want it in the list set its mask bit before
    // creating the pane.
    EXPECT_EQ(ComboTexts(pane, 1129),
              (std::vector<std::u16string>{
                      u"Convert into Microsoft Word document", u"Convert into Microsoft Excel document",
                      u"Convert into searchable PDF document", u"Convert into searchable PDF/A document",
                      u"Convert into RTF document", u"Convert into TXT document", u"Convert into HTML document"}));
    CExportOptionsPane& options = pane.GetExportPane();
    // Text is the one target here without options: its row expects the options pane and control
    // 1133 to disappear together while the output pane stays.
    struct Case {
        int Target;
        bool Output;
        bool Options;
    } cases[] = {{ET_Doc, true, true}, {ET_Txt, true, false}, {ET_Pdf, true, true}, {ET_PdfA, true, true},
                 {ET_Xls, true, true}, {ET_Html, true, true}, {ET_Rtf, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        pane.SetTarget(c.Target);
        pane.DoUpdateUI();
        EXPECT_EQ(Visible(pane.GetOutputPane()), c.Output);
        EXPECT_EQ(Visible(options), c.Options);
        EXPECT_EQ(Visible(pane.GetDlgItem(1133)), c.Options);
        EXPECT_EQ(options.GetShownPane(), options.GetTargetPane(c.Target));
        // A target without an options pane has no shown pane, and then there is nothing more to
        // check for it.
        if (CTransDialogPane* shown = options.GetShownPane()) {
            EXPECT_TRUE(Visible(*shown));
            // Only the shown target's pane is up.
            for (int other : {ET_Doc, ET_Rtf, ET_Xls, ET_Html, ET_Pdf, ET_PdfA}) {
                // Two targets may be served by the same pane object. Such a pane is rightly
                // visible, so it is left out of the check although its target differs.
                if (other != c.Target && options.GetTargetPane(other) != shown) {
                    EXPECT_FALSE(Visible(*options.GetTargetPane(other))) << other;
                }
            }
        }
    }
    // Compression only for the searchable PDF; the PDF/A pane never offers it.
    auto* pdf = static_cast<CPDFOptionsPane*>(options.GetTargetPane(ET_Pdf));
    auto* pdfA = static_cast<CPDFOptionsPane*>(options.GetTargetPane(ET_PdfA));
    // The loop ended with RTF, so both panes are hidden here. That does not matter, as
    // IsWindowEnabled looks at the control's own state and not at its visibility.
    pdf->DoUpdateUI();
    pdfA->DoUpdateUI();
    EXPECT_TRUE(::IsWindowEnabled(pdf->GetDlgItem(1102)));
    EXPECT_FALSE(::IsWindowEnabled(pdfA->GetDlgItem(1102)));
    EXPECT_EQ(pdf->GetDlgItemText(1102), u"&Use MRC compression");

    CConvertOptionsPane spreadsheet;
    // 0x8 is bit 3 alone, which leaves the Excel entry only. The mask must be set before
    // CreatePane; the same call afterwards is an internal error.
    spreadsheet.SetFormatMask(0x8);
    ASSERT_TRUE(spreadsheet.CreatePane(host));
    EXPECT_EQ(ComboTexts(spreadsheet, 1129), (std::vector<std::u16string>{u"Convert into Microsoft Excel document"}));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { spreadsheet.SetFormatMask(0x8); })); // after creation
    CConvertOptionsPane refused;
    // Bit 0x4 is refused when it stands alone, yet accepted among others, as in the 0xFF used by
    // later tests. 0x100 lies above those eight bits and is refused too.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { refused.SetFormatMask(0x4); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { refused.SetFormatMask(0x100); }));
}

TEST_F(ConvertPaneTest, TheExportSectionHoldsTheChoicesMade) {
    // The start values are the opposite of what is chosen below: document format 1 becomes 0, its
    // option bit 1 becomes 0, the spreadsheet's bit 0 becomes 1 and compression goes from off to
    // on. A choice that got lost on the way would show up as the old value.
    CExportSettings start;
    start.ResetToDefaults();
    start.doc.Format = 1;
    start.doc.Options = 1;
    start.xls.Options = 0;
    start.pdf.UseMRC = false;
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.SetSettings(start);
    pane.SetTarget(ET_Doc);
    CTransDialogPane* doc = pane.GetExportPane().GetTargetPane(ET_Doc);
    // Format 1 ticks button 1120 and option bit 0 ticks 1122, which shows that SetSettings filled
    // the controls of a pane already created.
    EXPECT_EQ(doc->IsDlgButtonChecked(1120), BST_CHECKED);
    EXPECT_EQ(doc->IsDlgButtonChecked(1122), BST_CHECKED);
    // Text flow without pictures for the word processor ...
    doc->CheckDlgButton(1120, BST_UNCHECKED);
    // CheckDlgButton sets a single button and does not clear its partner, so the pair 1120 and
    // 1121 is switched by hand, both halves.
    doc->CheckDlgButton(1121, BST_CHECKED);
    doc->CheckDlgButton(1122, BST_UNCHECKED);
    // ... numbers from numeric texts for the spreadsheet ...
    pane.SetTarget(ET_Xls);
    // The document pane is no longer the shown one, and its changed buttons have not been saved
    // yet. They must survive the change of target.
    pane.GetExportPane().GetTargetPane(ET_Xls)->CheckDlgButton(1124, BST_CHECKED);
    // ... and compression for the searchable PDF, the target converted to.
    pane.SetTarget(ET_Pdf);
    pane.GetExportPane().GetTargetPane(ET_Pdf)->CheckDlgButton(1102, BST_CHECKED);
    // SaveData gathers the choices of every changed pane, not just of the one shown. StoreTarget
    // then writes them out, so it has to come second.
    ASSERT_TRUE(pane.SaveData());
    pane.GetSettings().StoreTarget();

    // A new object is loaded, so the values below come from the store and not from the pane's
    // memory.
    CExportSettings stored;
    stored.LoadTarget();
    EXPECT_EQ(stored.target, ET_Pdf);
    EXPECT_EQ(stored.doc.Format, 0);
    // The check box owns only the lowest bit, so the other option bits are masked out and may have
    // any value. For the spreadsheet the mask 3 also proves that bit 1 stayed clear.
    EXPECT_EQ(stored.doc.Options & 1, 0u);
    EXPECT_EQ(stored.xls.Options & 3, 1u);
    EXPECT_TRUE(stored.pdf.UseMRC);
    // Targets nobody touched keep the formats they started with.
    EXPECT_EQ(stored.html.Format, start.html.Format);
    EXPECT_EQ(stored.rtf.Format, start.rtf.Format);
}

// The callback is a plain function pointer and cannot capture anything, so its answer is kept
// here. Each step sets it before it triggers the callback.
bool answerNewProfile = true;

// Takes the place of the profile dialog. A refusal adds nothing; an acceptance puts a profile with
// the proposed name into the shared list before returning true, so the pane can find and select it
// by that name.
bool AddProposedProfile(HWND, const CUnicodeString& name) {
    if (!answerNewProfile) {
        return false;
    }
    GetShellSettings().BatesTemplates.Add(OxObj::CPtr<CBatesTemplate>(new CBatesTemplate(name)));
    return true;
}

TEST_F(ConvertPaneTest, BatesProfilesByNameAndANewProfileBecomesTheChoice) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    pane.SetTarget(ET_Pdf);
    auto* pdf = static_cast<CPDFOptionsPane*>(pane.GetExportPane().GetTargetPane(ET_Pdf));

    // Without a profile, ticking stamping asks for one; cancelling clears the tick.
    SetBatesProfileDialogs(&AddProposedProfile, nullptr);
    answerNewProfile = false;
    Tesk::CButton stamping;
    stamping.Attach(pdf->GetDlgItem(1103));
    // Click acts like the user and sets off the pane's handler. CheckDlgButton would only change
    // the tick and never ask for a profile.
    stamping.Click();
    EXPECT_EQ(pdf->IsDlgButtonChecked(1103), BST_UNCHECKED);
    pdf->DoUpdateUI();
    EXPECT_FALSE(Visible(pdf->GetDlgItem(1099)));

    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    // The names are added out of order so that the sorted box can be told from the list. "New
    // profile" is among them to take the first proposed name, which makes the next proposal "New
    // profile (1)".
    for (const char16_t* name : {u"Zeta", u"New profile", u"Alpha"}) {
        profiles.Add(OxObj::CPtr<CBatesTemplate>(new CBatesTemplate(name)));
    }
    EXPECT_EQ(ProposeBatesProfileName(), CUnicodeString(u"New profile (1)"));
    // An empty name asks for no particular profile, and the first entry of the sorted box is
    // selected.
    pdf->FillProfiles(CUnicodeString());
    EXPECT_EQ(ComboTexts(*pdf, 1099), (std::vector<std::u16string>{u"Alpha", u"New profile", u"Zeta"}));
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"Alpha");

    answerNewProfile = true;
    pdf->CreateNewProfile();
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"New profile (1)");
    EXPECT_EQ(ProposeBatesProfileName(), CUnicodeString(u"New profile (2)"));
    // Profiles exist by now, so the tick stays and the profile box appears at the next update.
    stamping.Click();
    stamping.Detach();
    pdf->DoUpdateUI();
    EXPECT_TRUE(Visible(pdf->GetDlgItem(1099)));
    ASSERT_TRUE(pane.SaveData());
    EXPECT_TRUE(GetShellSettings().EnableBatesStamping);
    // The stored choice is an index into the list, not into the sorted box. The list holds Zeta 0,
    // New profile 1, Alpha 2 and New profile (1) 3, while the box shows the new one at position 2.
    EXPECT_EQ(GetShellSettings().CurrentBatesTemplate, 3);
}

TEST_F(ConvertPaneTest, OutputNamesAreFreeNamesOfTheTargetsFormat) {
    AppTest::CTempFolder folder;
    const CUnicodeString base = folder.File("report");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report.doc"));
    // The content is of no interest; a file of that name is enough to make it taken.
    ToolsetTest::WriteBytes(folder.File("report.doc"), "x");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report(1).doc"));
    ToolsetTest::WriteBytes(folder.File("report(1).doc"), "x");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report(2).doc"));
    // The names in use are counted per full file name, so the two .doc files do not push the
    // workbook to a number.
    EXPECT_EQ(MakeOutputPath(base, 5, false), folder.File("report.xlsx"));
    // ".2024" is not an extension of the format, so it counts as part of the name and .html is
    // appended instead of replacing it.
    EXPECT_EQ(MakeOutputPath(folder.File("scan.2024"), 14, false), folder.File("scan.2024.html"));
    EXPECT_TRUE(MakeOutputPath(CUnicodeString(), 1, false).IsEmpty());
    // Writing into an open document has no file among all targets' types.
    EXPECT_TRUE(MakeOutputPath(base, 22, false).IsEmpty());
    // With the last argument true the code is looked up in its own target's list, which gives it
    // the .doc extension. report.doc and report(1).doc exist, so the free name is number 2.
    EXPECT_EQ(MakeOutputPath(base, 22, true), folder.File("report(2).doc"));

    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    COutputOptionsPane& output = pane.GetOutputPane();
    output.SetOutputPath(folder.File("report.pdf"));
    pane.SetTarget(ET_Txt);
    // The pane's own path follows the target by swapping the extension: report.pdf becomes
    // report.txt, not report.pdf.txt.
    EXPECT_EQ(output.GetOutputPath(), folder.File("report.txt"));
    output.DoUpdateUI();
    EXPECT_EQ(output.GetDlgItemText(1153), u"report.txt");
    // A folder too long for its label is shortened there and shown in full by its tooltip.
    const std::string deep = folder.Path() + "/a rather long folder name/and another one/Quarterly reports 2026";
    // The folders are really created, so the path names an existing place that is too long for the
    // label.
    std::filesystem::create_directories(deep);
    output.SetOutputPath(CUnicodeString::FromUtf8(deep + "/report.pdf"));
    output.DoUpdateUI();
    const std::u16string shown = output.GetDlgItemText(1164);
    EXPECT_NE(shown.find(u"..."), std::u16string::npos) << CUnicodeString(shown.c_str()).ToUtf8();
    // The cut is made before the last folder, which stays whole with its closing slash, so the
    // user still sees where the file goes.
    EXPECT_NE(shown.find(u"/Quarterly reports 2026/"), std::u16string::npos);
    EXPECT_EQ(output.GetToolTip().GetText(output.GetDlgItem(1164)), CUnicodeString::FromUtf8(deep + "/").View());
    // An empty path must clear both labels instead of leaving the last name and folder behind.
    output.SetOutputPath(CUnicodeString());
    output.DoUpdateUI();
    EXPECT_EQ(output.GetDlgItemText(1153), u"");
    EXPECT_EQ(output.GetDlgItemText(1164), u"");

    // A target the combo does not list (one kept from a task window) is the
    // one written, in the format its name says.
    CConvertOptionsPane spreadsheet;
    spreadsheet.SetFormatMask(0x8);
    ASSERT_TRUE(spreadsheet.CreatePane(host));
    spreadsheet.GetOutputPane().SetOutputPath(folder.File("figures.xls"));
    spreadsheet.SetTarget(ET_Xls);
    // PDF is not in this one-entry list, yet the target is accepted: figures.xls turns into
    // figures.pdf and SaveData keeps ET_Pdf, whatever the box is able to show.
    spreadsheet.SetTarget(ET_Pdf);
    EXPECT_EQ(spreadsheet.GetOutputPane().GetOutputPath(), folder.File("figures.pdf"));
    ASSERT_TRUE(spreadsheet.SaveData());
    EXPECT_EQ(spreadsheet.GetSettings().target, ET_Pdf);
}

TEST_F(ConvertPaneTest, TheLanguageSectionHostsTheBoundLanguageCombo) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    CLanguageOptionsPane& languages = pane.GetLanguagePane();
    ASSERT_TRUE(languages.IsWindow());
    EXPECT_TRUE(Visible(languages.GetSafeHwnd()));
    // The control found under the dialog id and the combo object are one and the same window, not
    // two lying on top of each other.
    EXPECT_EQ(languages.GetDlgItem(CLanguageOptionsPane::ComboId), languages.GetCombo().GetSafeHwnd());
    EXPECT_TRUE(languages.GetCombo().IdleUpdate);
    // Its place is under the section's title, and the sections below moved down.
    const RECT title = Tesk::CWindow(pane.GetDlgItem(1135)).GetWindowRect();
    const RECT combo = languages.GetCombo().GetWindowRect();
    // Comparing with bottom - 1 allows the combo to start exactly at the title's lower edge, so
    // touching is fine and only an overlap fails.
    EXPECT_GT(combo.top, title.bottom - 1);
    EXPECT_GT(Tesk::CWindow(pane.GetDlgItem(1133)).GetWindowRect().top, languages.GetWindowRect().bottom - 1);
    EXPECT_EQ(languages.GetToolTip().GetToolCount(), 1);
    // The big buttons say what they do (no main window names their keys here).
    EXPECT_EQ(pane.GetToolTip().GetText(pane.GetDlgItem(1165)), u"Opens PDF file to convert");
    EXPECT_EQ(pane.GetToolTip().GetText(pane.GetDlgItem(1166)), u"Starts conversion");
    // The tips section waits for the banner.
    EXPECT_FALSE(Visible(pane.GetDlgItem(1118)));
    EXPECT_FALSE(pane.IsBannerStarted());
}

TEST_F(ConvertPaneTest, TheConvertButtonShowsTheTargetsIcon) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    EXPECT_NE(::SendMessageW(pane.GetDlgItem(1165), BM_GETIMAGE, IMAGE_ICON, 0), 0);
    CExportSettings settings = pane.GetSettings();
    // The modes matter only for their own target: document mode 1 or 3 picks icon 137 or 138, and
    // spreadsheet mode 4 or 5 picks 139 or 140. The other rows keep 3 and 5 and still get one icon
    // per target.
    struct Case {
        int target;
        int docMode;
        int xlsMode;
        int icon;
    } cases[] = {{ET_Doc, 1, 5, 137},  {ET_Doc, 3, 5, 138}, {ET_Xls, 3, 4, 139},
                 {ET_Xls, 3, 5, 140},  {ET_Rtf, 3, 5, 143}, {ET_Txt, 3, 5, 144},
                 {ET_Html, 3, 5, 145}, {ET_Pdf, 3, 5, 141}, {ET_PdfA, 3, 5, 142}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.icon);
        settings.doc.Mode = each.docMode;
        settings.xls.Mode = each.xlsMode;
        settings.target = each.target;
        pane.SetSettings(settings);
        pane.SetTarget(each.target);
        EXPECT_EQ(pane.GetConvertIconId(), each.icon);
        EXPECT_NE(::SendMessageW(pane.GetDlgItem(1166), BM_GETIMAGE, IMAGE_ICON, 0), 0);
    }
    // Each section has its icon before its title; the output section's goes
    // with its title for a target without output file.
    for (int id : {1160, 1158, 1161, 1142}) {
        EXPECT_NE(::SendMessageW(pane.GetDlgItem(id), STM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
    }
    const RECT icon = Tesk::CWindow(pane.GetDlgItem(1160)).GetWindowRect();
    // The icon may touch the title but must not reach into it.
    EXPECT_LE(icon.right, Tesk::CWindow(pane.GetDlgItem(1130)).GetWindowRect().left);
    pane.ShowWindow(SW_SHOW);
    pane.SetTarget(ET_Doc);
    EXPECT_TRUE(Visible(pane.GetDlgItem(1160)));
    EXPECT_TRUE(Visible(pane.GetDlgItem(1161)));
    pane.SetTarget(ET_WordDocument);
    EXPECT_FALSE(Visible(pane.GetDlgItem(1160)));
    pane.SetTarget(ET_Txt);
    EXPECT_FALSE(Visible(pane.GetDlgItem(1161)));
    // A disabled Convert button shows the disabled icon.
    ::EnableWindow(pane.GetDlgItem(1166), FALSE);
    // The button was disabled directly and not through EnableControls, so the icon has to be
    // refreshed by hand. The target is still text, whose own icon would be 144.
    pane.UpdateConvertIcon();
    EXPECT_EQ(pane.GetConvertIconId(), 146);
}

TEST_F(ConvertPaneTest, PicturedPanesShowTheSourceAndTheResultOfTheirChoices) {
    CExportSettings start;
    start.ResetToDefaults();
    // These values put the three panes with a layout choice at "layout kept, no pictures", the
    // first step of the click sequence below. HTML uses 2 for it where the other two use 1.
    start.doc.Format = 1;
    start.doc.Options = 0;
    start.rtf.Format = 1;
    start.rtf.Options = 0;
    start.html.Format = 2;
    start.html.Options = 0;
    start.wordDocument.Options = 0;
    CConvertOptionsPane pane;
    // 0xFF includes bit 0x4, which brings in the active document target.
    pane.SetFormatMask(0xFF);
    pane.SetSettings(start);
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);

    // The resource pictures: the source page and four distinct results, their
    // grey background transparent; a disabled look shares its picture.
    const CPaneBitmap& source = CTransDialogPane::GetSourceBitmap(false);
    EXPECT_EQ(source.Width, 70);
    EXPECT_EQ(source.Height, 60);
    // A set keeps equal handles once, so a size of 5 at the end proves that the source and the
    // four results all use different image lists.
    std::set<HIMAGELIST> lists{source.List};
    for (bool flow : {false, true}) {
        for (bool pictures : {false, true}) {
            const CPaneBitmap& result = CTransDialogPane::GetResultBitmap(flow, pictures, false);
            const CPaneBitmap& disabled = CTransDialogPane::GetResultBitmap(flow, pictures, true);
            EXPECT_EQ(result.Width, 50);
            EXPECT_FALSE(result.Disabled);
            EXPECT_TRUE(disabled.Disabled);
            EXPECT_EQ(disabled.List, result.List);
            lists.insert(result.List);
        }
    }
    EXPECT_EQ(lists.size(), 5u);
    const QImage picture = Tesk::GetImageListImage(source.List, 0);
    // The corner belongs to the background and must be fully transparent; (35, 30) is the middle
    // of the 70 by 60 picture and must be opaque.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(35, 30)), 255);
    EXPECT_TRUE(CTransDialogPane::GetSourceBitmap(true).Disabled);
    EXPECT_TRUE(AppTest::RaisesInternalError([] { CTransDialogPane::GetPreviewBitmap(10); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([] { CTransDialogPane::GetPreviewBitmap(-1); }));

    struct Case {
        int Target;
        bool HasLayout;
    } cases[] = {{ET_Doc, true}, {ET_Rtf, true}, {ET_Html, true}, {ET_WordDocument, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        pane.SetTarget(c.Target);
        // The cast is unchecked and relies on these four targets having a pane of this class.
        // Another target added to the table must have one too.
        auto* shown = static_cast<CPicturedOptionsPane*>(pane.GetExportPane().GetTargetPane(c.Target));
        ASSERT_TRUE(shown->GetResultPicture().IsWindow());
        // The source at the top left, the result beside it, the choices right of both.
        const RECT sourcePlace = ChildRect(*shown, shown->GetDlgItem(1163));
        const RECT resultPlace = ChildRect(*shown, shown->GetDlgItem(1162));
        EXPECT_EQ(sourcePlace.left, 0);
        EXPECT_EQ(sourcePlace.top, 0);
        EXPECT_EQ(resultPlace.left, sourcePlace.right);
        EXPECT_GE(ChildRect(*shown, shown->GetDlgItem(1122)).left, resultPlace.right);
        EXPECT_GE(shown->GetClientRect().bottom, 60);

        // Clicks on the pictures step through the choices and back to the start.
        struct Step {
            bool Layout;
            bool Pictures;
        };
        // Each click changes one choice at a time: pictures on, then text flow, then pictures off,
        // then layout again, which closes the circle after four clicks. Without a layout choice
        // two clicks are enough.
        const std::vector<Step> steps =
                c.HasLayout
                        ? std::vector<Step>{{true, false}, {true, true}, {false, true}, {false, false}, {true, false}}
                        : std::vector<Step>{{false, false}, {false, true}, {false, false}};
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            if (i > 0) {
                // Odd steps click the source and even steps the result, so both pictures are shown
                // to move the choices on in the same way.
                ClickControl(shown->GetDlgItem(i % 2 == 0 ? 1162 : 1163));
            }
            if (c.HasLayout) {
                EXPECT_EQ(shown->IsDlgButtonChecked(1120) == BST_CHECKED, steps[i].Layout);
                EXPECT_EQ(shown->IsDlgButtonChecked(1121) == BST_CHECKED, !steps[i].Layout);
            }
            EXPECT_EQ(shown->IsDlgButtonChecked(1122) == BST_CHECKED, steps[i].Pictures);
            // The addresses are compared, as the pictures are shared objects and every pane points
            // to the same ones. The first argument means text flow, hence the negated layout.
            EXPECT_EQ(shown->GetResultPicture().GetBitmap(),
                      &CTransDialogPane::GetResultBitmap(!steps[i].Layout, steps[i].Pictures, false));
            EXPECT_EQ(shown->GetSourcePicture().GetBitmap(), &source);
        }
        // A disabled pane shows the disabled looks.
        ::EnableWindow(pane.GetExportPane(), FALSE);
        // The parent pane was disabled, not this one, and the picture controls take on the other
        // look when the update runs.
        shown->DoUpdateUI();
        EXPECT_TRUE(shown->GetResultPicture().GetBitmap()->Disabled);
        EXPECT_TRUE(shown->GetSourcePicture().GetBitmap()->Disabled);
        ::EnableWindow(pane.GetExportPane(), TRUE);
        shown->DoUpdateUI();
        EXPECT_FALSE(shown->GetResultPicture().GetBitmap()->Disabled);
    }
    // A choice made with the pictures ends in the settings.
    pane.SetTarget(ET_Rtf);
    // The loop left RTF where it began, with layout and no pictures. One click turns the pictures
    // on and keeps the layout, so format stays 1 and option bit 0 is set.
    ClickControl(pane.GetExportPane().GetTargetPane(ET_Rtf)->GetDlgItem(1162));
    ASSERT_TRUE(pane.SaveData());
    EXPECT_EQ(pane.GetSettings().rtf.Format, 1);
    EXPECT_EQ(pane.GetSettings().rtf.Options & 1, 1u);
}

std::vector<CUnicodeString> editedProfiles;

// Takes the place of the edit dialog: it notes which profile it was asked for and renames that
// object where it stands, so its index in the list does not change. An unknown name returns false,
// like a cancelled dialog.
bool RenameEditedProfile(HWND, const CUnicodeString& name) {
    editedProfiles.push_back(name);
    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    for (int i = 0; i < profiles.GetSize(); ++i) {
        if (profiles[i]->GetName() == name) {
            profiles[i]->SetName(name + u" renamed");
            return true;
        }
    }
    return false;
}

TEST_F(ConvertPaneTest, ThePdfPanePreviewsTheChosenProfileAndTellsTheWindow) {
    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    for (const char16_t* name : {u"Exhibit", u"Alpha"}) {
        OxObj::CPtr<CBatesTemplate> profile(new CBatesTemplate(name));
        // The n tag in the text is filled with the number, padded to the six digits set below: 41
        // becomes "Exhibit 000041".
        profile->SetText(CUnicodeString(name) + u" <n/>");
        profile->SetSize(12);
        profile->SetDigitCount(6);
        profile->CreateIdentificator();
        profiles.Add(profile);
    }
    // Only Exhibit gets a counter value. Alpha has none written, and its preview therefore starts
    // with 000001.
    profiles[0]->WriteNextNumber(41);
    // Stamping and the chosen index are set before the pane is created, so it opens with Exhibit
    // selected.
    GetShellSettings().EnableBatesStamping = true;
    GetShellSettings().CurrentBatesTemplate = 0;
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    pane.SetTarget(ET_Pdf);
    auto* pdf = static_cast<CPDFOptionsPane*>(pane.GetExportPane().GetTargetPane(ET_Pdf));
    pdf->DoUpdateUI();
    Tesk::PumpMessages();

    // "Create new..." is a link; the preview shows the current profile's first number.
    EXPECT_NE(dynamic_cast<CLinkButton*>(Tesk::CWindow::FromHandle(pdf->GetDlgItem(1001))), nullptr);
    EXPECT_TRUE(Visible(pdf->GetDlgItem(1003)));
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"Exhibit");
    EXPECT_EQ(pdf->GetPreviewBlock().Text, CUnicodeString(u"Exhibit 000041"));
    // How often the window is told while the pane is being set up is left open here. Later steps
    // clear the list first and then expect exactly one command.
    EXPECT_GT(host.Count(40481), 0);

    // The counter moved on (a conversion took numbers): the preview follows within a second.
    profiles[0]->WriteNextNumber(50);
    // The preview is refreshed by a timer, so messages are processed for up to three rounds of
    // 1500 ms, and the loop ends as soon as the text is right.
    for (int wait = 0; wait < 3 && pdf->GetPreviewBlock().Text != CUnicodeString(u"Exhibit 000050"); ++wait) {
        WaitAndProcessTimers(1500);
    }
    EXPECT_EQ(pdf->GetPreviewBlock().Text, CUnicodeString(u"Exhibit 000050"));

    // Choosing another profile shows it and tells the main window.
    host.Commands.clear();
    {
        Tesk::CComboBox combo;
        combo.Attach(pdf->GetDlgItem(1099));
        // Position 0 of the sorted box is Alpha, although index 0 of the list is Exhibit.
        // SetCurSel sends no notification, so the one a user's choice would cause is sent by hand
        // below.
        combo.SetCurSel(0);
        combo.Detach();
    }
    pdf->SendMessage(WM_COMMAND, MAKEWPARAM(1099, CBN_SELENDOK), reinterpret_cast<LPARAM>(pdf->GetDlgItem(1099)));
    Tesk::PumpMessages();
    EXPECT_EQ(pdf->GetPreviewBlock().Text, CUnicodeString(u"Alpha 000001"));
    EXPECT_EQ(host.Count(40481), 1);

    // A click on the preview edits the shown profile, which stays the choice under its new name.
    SetBatesProfileDialogs(&RenameEditedProfile, nullptr);
    editedProfiles.clear();
    host.Commands.clear();
    ClickControl(pdf->GetDlgItem(1003));
    Tesk::PumpMessages();
    EXPECT_EQ(editedProfiles, (std::vector<CUnicodeString>{CUnicodeString(u"Alpha")}));
    // The pane has to fill its box again after the edit, as the old name "Alpha" no longer exists,
    // and must then select the profile by its new name.
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"Alpha renamed");
    EXPECT_EQ(host.Count(40481), 1);

    // The list and the preview stretch with the pane; the link and the button stay at its right edge.
    const RECT list = ChildRect(*pdf, pdf->GetDlgItem(1099));
    const RECT manage = ChildRect(*pdf, pdf->GetDlgItem(1101));
    const RECT link = ChildRect(*pdf, pdf->GetDlgItem(1001));
    const RECT stamping = ChildRect(*pdf, pdf->GetDlgItem(1103));
    // Only the width and height are taken from this rectangle, which is in screen coordinates. The
    // pane may move to (0, 0) without harm, since ChildRect measures from the pane itself.
    const RECT size = pdf->GetWindowRect();
    pdf->MoveWindow(RECT{0, 0, size.right - size.left + 100, size.bottom - size.top});
    EXPECT_EQ(ChildRect(*pdf, pdf->GetDlgItem(1099)).right, list.right + 100);
    EXPECT_EQ(ChildRect(*pdf, pdf->GetDlgItem(1101)).left, manage.left + 100);
    EXPECT_EQ(ChildRect(*pdf, pdf->GetDlgItem(1001)).left, link.left + 100);
    EXPECT_EQ(ChildRect(*pdf, pdf->GetDlgItem(1103)).right, stamping.right);

    // Turning stamping off hides the profile controls and tells the main window once.
    host.Commands.clear();
    pdf->CheckDlgButton(1103, BST_UNCHECKED);
    // CheckDlgButton notifies nobody, so it is the update that notices the change. The second call
    // finds nothing new and must not send the command again.
    pdf->DoUpdateUI();
    pdf->DoUpdateUI();
    Tesk::PumpMessages();
    EXPECT_FALSE(Visible(pdf->GetDlgItem(1003)));
    EXPECT_EQ(host.Count(40481), 1);
}

} // namespace

TEST_F(ConvertPaneTest, SectionsAreOffWithoutADocumentAndTipsShowOnlyWithOne) {
    // The active document target needs its bit; it writes no file.
    CConvertOptionsPane pane;
    // Together the two values make 0xFF.
    pane.SetFormatMask(0xFB | 0x4);
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    shell.ShowTips = true;
    pane.StartBanner();
    const HWND convert = pane.GetDlgItem(1166);
    const HWND open = pane.GetDlgItem(1165);
    // Each section's title, icon and pane, and the target box.
    const std::vector<HWND> sections = {pane.GetDlgItem(1129),
                                        pane.GetDlgItem(1135),
                                        pane.GetDlgItem(1158),
                                        pane.GetDlgItem(1133),
                                        pane.GetDlgItem(1161),
                                        pane.GetDlgItem(1118),
                                        pane.GetDlgItem(1142),
                                        pane.GetDlgItem(1116),
                                        pane.GetExportPane().GetSafeHwnd(),
                                        pane.GetLanguagePane().GetSafeHwnd(),
                                        pane.GetTipsPane().GetSafeHwnd()};
    // Kept apart from the other sections because it also depends on the target: with the active
    // document target it stays off even while a document is open.
    const std::vector<HWND> output = {pane.GetDlgItem(1130), pane.GetDlgItem(1160), pane.GetOutputPane().GetSafeHwnd()};
    auto iconImage = [&](int id) { return ::SendMessageW(pane.GetDlgItem(id), STM_GETIMAGE, IMAGE_ICON, 0); };
    const int sectionIcons[] = {1160, 1158, 1161, 1142};
    std::map<int, LRESULT> enabledImages;
    for (int id : sectionIcons) {
        enabledImages[id] = iconImage(id);
        // A missing image would give 0 in both states, and the comparison with the remembered
        // handle would then prove nothing.
        ASSERT_NE(enabledImages[id], 0) << id;
    }
    const int targetIcon = pane.GetConvertIconId();
    ASSERT_NE(targetIcon, 146);

    // The rows run in order on one pane, each starting from the state the row before left behind.
    // "closed again" thus checks the way back from enabled to disabled, and the last row that tips
    // go while the document stays open.
    struct Case {
        const char* Name;
        int Target;
        bool Enabled;
        bool Tips;
        bool OutputOn;
    } cases[] = {{"no document", ET_Doc, false, true, false},
                 {"a document", ET_Doc, true, true, true},
                 {"closed again", ET_Doc, false, true, false},
                 {"active document target", ET_WordDocument, true, true, false},
                 {"no tips wanted", ET_Doc, true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        pane.SetTarget(c.Target);
        shell.ShowTips = c.Tips;
        // Called last, when the target and the tips setting are already those of the row, as the
        // expected states depend on all three.
        pane.EnableControls(c.Enabled);
        EXPECT_EQ(::IsWindowEnabled(convert) != 0, c.Enabled);
        EXPECT_EQ(pane.GetConvertIconId() == 146, !c.Enabled);
        // Opening a file is the way to get a document, so this button is never switched off.
        EXPECT_TRUE(::IsWindowEnabled(open));
        for (HWND window : sections) {
            // Enabled and visible are separate here: in the "no tips wanted" row the tips controls
            // are hidden but still enabled.
            EXPECT_EQ(::IsWindowEnabled(window) != 0, c.Enabled) << ::GetDlgCtrlID(window);
        }
        for (HWND window : output) {
            EXPECT_EQ(::IsWindowEnabled(window) != 0, c.OutputOn) << ::GetDlgCtrlID(window);
        }
        // A disabled section shows its disabled icon, an enabled one its own.
        for (int id : sectionIcons) {
            const bool on = ::IsWindowEnabled(pane.GetDlgItem(id)) != 0;
            EXPECT_EQ(iconImage(id) == enabledImages[id], on) << id;
        }
        for (int id : {1118, 1142, 1116}) {
            EXPECT_EQ(Visible(pane.GetDlgItem(id)), c.Enabled && c.Tips) << id;
        }
        EXPECT_EQ(Visible(pane.GetTipsPane()), c.Enabled && c.Tips);
    }
    pane.SetTarget(ET_Doc);
    // After all the switching the Convert button is back at the icon it had before the first call
    // of EnableControls.
    EXPECT_EQ(pane.GetConvertIconId(), targetIcon);
}

TEST_F(ConvertPaneTest, ABannerStartedWithoutADocumentShowsWhenOneIsOpen) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    shell.ShowTips = true;
    pane.EnableControls(false);
    // Started while the controls are off, the banner is only remembered as started. Enabling the
    // controls brings the tips up without a second StartBanner.
    pane.StartBanner();
    ASSERT_TRUE(pane.IsBannerStarted());
    EXPECT_FALSE(Visible(pane.GetTipsPane()));
    pane.EnableControls(true);
    EXPECT_TRUE(Visible(pane.GetTipsPane()));
    EXPECT_TRUE(Visible(pane.GetDlgItem(1118)));
}
