// The conversion pane with its target combo, output pane and export option
// panes, driven offscreen: which panes each target shows, the choices that
// end in the "Export" section, the Bates profile choice and the output name.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "ConvertOptionsPane.h"

#include <filesystem>
#include "OxObj/Exception.h"
#include "ProgramResourceModules.h"
#include "ShellSettings.h"
#include "Tesk/App.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Window.h"

namespace {

using OxObj::CUnicodeString;

// Gives each test a visible top-level host window and the shell settings the panes work with. The
// tests drive the panes directly: they set a target or click a control, call DoUpdateUI themselves
// because no message loop runs to do it, and then read the controls back.
class ConvertPaneTest : public AppTest::CProgramResourceModulesTest {
protected:
    // The base fixture goes first, then the application and an emptied message queue, so that the
    // host window is created with all of them in place. ASSERT stops a test whose host could not
    // be created.
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        ASSERT_TRUE(host.Create(u"ConvertPaneTest", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 700}));
    }
    void TearDown() override {
        // The dialog calls are set for the whole program, so a test that wires them must not leave
        // them to the next one.
        SetBatesProfileDialogs(nullptr, nullptr);
        host.DestroyWindow();
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }
    // IsWindowVisible also asks the parents, so a pane's control counts as visible only after the
    // pane itself was shown; a missing control counts as hidden.
    bool Visible(HWND window) const { return window != nullptr && ::IsWindowVisible(window); }
    std::vector<std::u16string> ComboTexts(const Tesk::CDialog& pane, int id) const {
        Tesk::CComboBox combo;
        combo.Attach(pane.GetDlgItem(id));
        std::vector<std::u16string> texts;
        for (int i = 0; i < combo.GetCount(); ++i) {
            texts.push_back(combo.GetLBText(i));
        }
        // Detach gives the handle back before the wrapper goes out of scope; the combo box belongs
        // to the pane.
        combo.Detach();
        return texts;
    }
    std::u16string ComboSelection(const Tesk::CDialog& pane, int id) const {
        Tesk::CComboBox combo;
        combo.Attach(pane.GetDlgItem(id));
        // Without a selection GetCurSel is negative and must not be used as an index; the answer
        // is then an empty string.
        const std::u16string text = combo.GetCurSel() >= 0 ? combo.GetLBText(combo.GetCurSel()) : u"";
        combo.Detach();
        return text;
    }

    CShellSettings shell;
    Tesk::CWindow host;
};

TEST_F(ConvertPaneTest, EachTargetShowsItsPanes) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    // No format mask was set, so this is the full list in its display order.
    EXPECT_EQ(ComboTexts(pane, 1129),
              (std::vector<std::u16string>{
                      u"Convert into Microsoft Word document", u"Convert into Microsoft Excel document",
                      u"Convert into searchable PDF document", u"Convert into searchable PDF/A document",
                      u"Convert into RTF document", u"Convert into TXT document", u"Convert into HTML document"}));
    CExportOptionsPane& options = pane.GetExportPane();
    // Only plain text lacks options: its row expects the options pane and the section title 1133
    // to be hidden while the output pane stays.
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
        // For plain text both sides are null, so this also checks that the previous target's pane
        // was let go.
        EXPECT_EQ(options.GetShownPane(), options.GetTargetPane(c.Target));
        if (CTransDialogPane* shown = options.GetShownPane()) {
            EXPECT_TRUE(Visible(*shown));
            // Only the shown target's pane is up.
            for (int other : {ET_Doc, ET_Rtf, ET_Xls, ET_Html, ET_Pdf, ET_PdfA}) {
                // The comparison with the shown pane leaves out a target that might share it.
                // Plain text is not in the list because its null pane would be dereferenced below.
                if (other != c.Target && options.GetTargetPane(other) != shown) {
                    EXPECT_FALSE(Visible(*options.GetTargetPane(other))) << other;
                }
            }
        }
    }
    // Compression only for the searchable PDF; the PDF/A pane never offers it.
    auto* pdf = static_cast<CPDFOptionsPane*>(options.GetTargetPane(ET_Pdf));
    auto* pdfA = static_cast<CPDFOptionsPane*>(options.GetTargetPane(ET_PdfA));
    // The enabled state of the compression box is read only after an explicit update of both
    // panes.
    pdf->DoUpdateUI();
    pdfA->DoUpdateUI();
    EXPECT_TRUE(::IsWindowEnabled(pdf->GetDlgItem(1102)));
    // IsWindowEnabled is also false for a missing control, so this holds whether the box is
    // disabled or absent from the template.
    EXPECT_FALSE(::IsWindowEnabled(pdfA->GetDlgItem(1102)));
    EXPECT_EQ(pdf->GetDlgItemText(1102), u"&Use MRC compression");

    CConvertOptionsPane spreadsheet;
    // The mask must be set before the pane is created, since the target combo is filled from it;
    // 0x8 leaves the spreadsheet as the only entry.
    spreadsheet.SetFormatMask(0x8);
    ASSERT_TRUE(spreadsheet.CreatePane(host));
    EXPECT_EQ(ComboTexts(spreadsheet, 1129), (std::vector<std::u16string>{u"Convert into Microsoft Excel document"}));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { spreadsheet.SetFormatMask(0x8); })); // after creation
    CConvertOptionsPane refused;
    // These masks are refused even before creation, unlike 0x8 above.
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { refused.SetFormatMask(0x4); }));
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { refused.SetFormatMask(0x100); }));
}

// Follows values all the way round: settings into the panes, changes in the controls, back into
// the working copy, out to the stored section and into a fresh settings object.
TEST_F(ConvertPaneTest, TheExportSectionHoldsTheChoicesMade) {
    CExportSettings start;
    start.ResetToDefaults();
    // Each start value is the opposite of what the test later chooses, so an expected value at the
    // end can only come from a control.
    start.doc.Format = 1;
    start.doc.Options = 1;
    start.xls.Options = 0;
    start.pdf.UseMRC = false;
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.SetSettings(start);
    pane.SetTarget(ET_Doc);
    CTransDialogPane* doc = pane.GetExportPane().GetTargetPane(ET_Doc);
    // Format 1 checks the layout button 1120 and bit 0 of Options checks the pictures box 1122.
    EXPECT_EQ(doc->IsDlgButtonChecked(1120), BST_CHECKED);
    EXPECT_EQ(doc->IsDlgButtonChecked(1122), BST_CHECKED);
    // Text flow without pictures for the word processor ...
    doc->CheckDlgButton(1120, BST_UNCHECKED);
    // CheckDlgButton changes one control only, so the other radio button had to be cleared by
    // hand.
    doc->CheckDlgButton(1121, BST_CHECKED);
    doc->CheckDlgButton(1122, BST_UNCHECKED);
    // ... numbers from numeric texts for the spreadsheet ...
    pane.SetTarget(ET_Xls);
    pane.GetExportPane().GetTargetPane(ET_Xls)->CheckDlgButton(1124, BST_CHECKED);
    // ... and compression for the searchable PDF, the target converted to.
    pane.SetTarget(ET_Pdf);
    pane.GetExportPane().GetTargetPane(ET_Pdf)->CheckDlgButton(1102, BST_CHECKED);
    // The PDF pane is still shown, so no switch has saved it; SaveData must come before
    // StoreTarget or its tick would be lost.
    ASSERT_TRUE(pane.SaveData());
    pane.GetSettings().StoreTarget();

    CExportSettings stored;
    stored.LoadTarget();
    EXPECT_EQ(stored.target, ET_Pdf);
    EXPECT_EQ(stored.doc.Format, 0);
    EXPECT_EQ(stored.doc.Options & 1, 0u);
    // The mask 3 covers both spreadsheet bits: the result 1 means numbers are converted (bit 0)
    // and text outside tables is not ignored (bit 1).
    EXPECT_EQ(stored.xls.Options & 3, 1u);
    EXPECT_TRUE(stored.pdf.UseMRC);
    // The HTML and RTF panes were never shown, so their values must come through unchanged.
    EXPECT_EQ(stored.html.Format, start.html.Format);
    EXPECT_EQ(stored.rtf.Format, start.rtf.Format);
}

// The answer AddProposedProfile gives; it lives outside the fixture because a plain function
// pointer cannot capture a test's state.
bool answerNewProfile = true;

// Acts as the new-profile dialog. As the pane expects, it adds the profile itself before answering
// true, and a refusal leaves the list untouched.
bool AddProposedProfile(HWND, const CUnicodeString& name) {
    if (!answerNewProfile) {
        return false;
    }
    GetShellSettings().BatesTemplates.Add(OxObj::CPtr<CBatesTemplate>(new CBatesTemplate(name)));
    return true;
}

// Covers the choice of a profile with an empty list, with several profiles and after creating one.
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
    // Click runs the button's command handling, which asks for a profile; CheckDlgButton would
    // only change the tick.
    stamping.Click();
    EXPECT_EQ(pdf->IsDlgButtonChecked(1103), BST_UNCHECKED);
    pdf->DoUpdateUI();
    EXPECT_FALSE(Visible(pdf->GetDlgItem(1099)));

    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    // Added out of alphabetical order, so that the list's sorting differs from the storage order:
    // Zeta is 0, New profile 1 and Alpha 2.
    for (const char16_t* name : {u"Zeta", u"New profile", u"Alpha"}) {
        profiles.Add(OxObj::CPtr<CBatesTemplate>(new CBatesTemplate(name)));
    }
    EXPECT_EQ(ProposeBatesProfileName(), CUnicodeString(u"New profile (1)"));
    // The profiles were added behind the pane's back, so the list has to be refilled. With no name
    // to keep, the first sorted one is chosen.
    pdf->FillProfiles(CUnicodeString());
    EXPECT_EQ(ComboTexts(*pdf, 1099), (std::vector<std::u16string>{u"Alpha", u"New profile", u"Zeta"}));
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"Alpha");

    answerNewProfile = true;
    pdf->CreateNewProfile();
    EXPECT_EQ(ComboSelection(*pdf, 1099), u"New profile (1)");
    EXPECT_EQ(ProposeBatesProfileName(), CUnicodeString(u"New profile (2)"));
    // Profiles exist now, so the tick stays without a question; another question would have added
    // a fifth profile.
    stamping.Click();
    stamping.Detach();
    pdf->DoUpdateUI();
    EXPECT_TRUE(Visible(pdf->GetDlgItem(1099)));
    ASSERT_TRUE(pane.SaveData());
    EXPECT_TRUE(GetShellSettings().EnableBatesStamping);
    // The stored index counts in storage order, where the new profile is 3; in the sorted combo it
    // stands at position 2, before Zeta.
    EXPECT_EQ(GetShellSettings().CurrentBatesTemplate, 3);
}

// Checks the naming function by itself first, then the output pane that shows and adapts the path.
TEST_F(ConvertPaneTest, OutputNamesAreFreeNamesOfTheTargetsFormat) {
    AppTest::CTempFolder folder;
    const CUnicodeString base = folder.File("report");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report.doc"));
    // Each file written takes the next name away: report.doc leads to report(1).doc, and that one
    // to report(2).doc.
    ToolsetTest::WriteBytes(folder.File("report.doc"), "x");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report(1).doc"));
    ToolsetTest::WriteBytes(folder.File("report(1).doc"), "x");
    EXPECT_EQ(MakeOutputPath(base, 1, false), folder.File("report(2).doc"));
    // Only a file with the same extension counts as taken, so the .doc files do not force a number
    // here.
    EXPECT_EQ(MakeOutputPath(base, 5, false), folder.File("report.xlsx"));
    // The extension is appended, not exchanged: the ".2024" of the base name is kept.
    EXPECT_EQ(MakeOutputPath(folder.File("scan.2024"), 14, false), folder.File("scan.2024.html"));
    EXPECT_TRUE(MakeOutputPath(CUnicodeString(), 1, false).IsEmpty());
    // Writing into an open document has no file among all targets' types.
    EXPECT_TRUE(MakeOutputPath(base, 22, false).IsEmpty());
    // With the last argument true the same format gets a .doc name, and both earlier files still
    // count as taken.
    EXPECT_EQ(MakeOutputPath(base, 22, true), folder.File("report(2).doc"));

    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    COutputOptionsPane& output = pane.GetOutputPane();
    output.SetOutputPath(folder.File("report.pdf"));
    // A new target changes the extension of the path already set.
    pane.SetTarget(ET_Txt);
    EXPECT_EQ(output.GetOutputPath(), folder.File("report.txt"));
    output.DoUpdateUI();
    EXPECT_EQ(output.GetDlgItemText(1153), u"report.txt");
    // A folder too long for its label is shortened there and shown in full by its tooltip.
    const std::string deep = folder.Path() + "/a rather long folder name/and another one/Quarterly reports 2026";
    std::filesystem::create_directories(deep);
    output.SetOutputPath(CUnicodeString::FromUtf8(deep + "/report.pdf"));
    output.DoUpdateUI();
    const std::u16string shown = output.GetDlgItemText(1164);
    EXPECT_NE(shown.find(u"..."), std::u16string::npos) << CUnicodeString(shown.c_str()).ToUtf8();
    // The shortening drops text from the middle, so the last folder stays readable.
    EXPECT_NE(shown.find(u"/Quarterly reports 2026/"), std::u16string::npos);
    EXPECT_EQ(output.GetToolTip().GetText(output.GetDlgItem(1164)), CUnicodeString::FromUtf8(deep + "/").View());
    // An empty path must clear both labels instead of leaving the previous names.
    output.SetOutputPath(CUnicodeString());
    output.DoUpdateUI();
    EXPECT_EQ(output.GetDlgItemText(1153), u"");
    EXPECT_EQ(output.GetDlgItemText(1164), u"");
}

TEST_F(ConvertPaneTest, TheLanguageSectionHostsTheBoundLanguageCombo) {
    CConvertOptionsPane pane;
    ASSERT_TRUE(pane.CreatePane(host));
    pane.ShowWindow(SW_SHOW);
    CLanguageOptionsPane& languages = pane.GetLanguagePane();
    ASSERT_TRUE(languages.IsWindow());
    EXPECT_TRUE(Visible(languages.GetSafeHwnd()));
    // The control found by its id and the combo object are the same window, so the pane has no
    // second, unbound combo.
    EXPECT_EQ(languages.GetDlgItem(CLanguageOptionsPane::ComboId), languages.GetCombo().GetSafeHwnd());
    EXPECT_TRUE(languages.GetCombo().IdleUpdate);
    // Its place is under the section's title, and the sections below moved down.
    const RECT title = Tesk::CWindow(pane.GetDlgItem(1135)).GetWindowRect();
    const RECT combo = languages.GetCombo().GetWindowRect();
    // A RECT's bottom is exclusive, so the combo may start exactly at title.bottom; the 1
    // subtracted lets the two touch.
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
    // Starts from the pane's own settings, so only the modes and the target vary between the
    // cases.
    CExportSettings settings = pane.GetSettings();
    // The document and spreadsheet targets have two icons each, chosen by mode: 137 and 138 for
    // modes 1 and 3, 139 and 140 for modes 4 and 5. The other rows keep the modes at 3 and 5.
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
        // The modes go in before the target is set, so the icon is read after both are in place.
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
    // The icon must end at or before the left edge of its title, so they cannot overlap.
    EXPECT_LE(icon.right, Tesk::CWindow(pane.GetDlgItem(1130)).GetWindowRect().left);
    pane.ShowWindow(SW_SHOW);
    pane.SetTarget(ET_Doc);
    EXPECT_TRUE(Visible(pane.GetDlgItem(1160)));
    EXPECT_TRUE(Visible(pane.GetDlgItem(1161)));
    // This target has no output file, so the output section's icon must go; the next one has no
    // options, so the icon of that section must go.
    pane.SetTarget(ET_WordDocument);
    EXPECT_FALSE(Visible(pane.GetDlgItem(1160)));
    pane.SetTarget(ET_Txt);
    EXPECT_FALSE(Visible(pane.GetDlgItem(1161)));
    // A disabled Convert button shows the disabled icon.
    ::EnableWindow(pane.GetDlgItem(1166), FALSE);
    // The icon is refreshed explicitly after the state change. Disabled wins over the target:
    // plain text would give 144.
    pane.UpdateConvertIcon();
    EXPECT_EQ(pane.GetConvertIconId(), 146);
}

} // namespace
