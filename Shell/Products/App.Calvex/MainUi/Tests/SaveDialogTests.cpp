// The save dialog's file-type lists per target and its naming rule, and the
// question before an existing file is replaced.
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "OxObj/Exception.h"
#include "TestSupport/ProgramResourceModules.h"
#include "MainUi/SaveDialog/SaveToDialog.h"
#include "Tesk/App.h"
#include "MainUi/Tests/UiDriving.h"

#include "OxObj/MessageHandlers.h"

namespace {

using OxObj::CUnicodeString;

class SaveDialogTest : public AppTest::CProgramResourceModulesTest {};

// Keeps the list order, so comparing the result checks both which types are offered and how they
// are sorted.
std::vector<int> Codes(const Tesk::CFileDialogContext& context) {
    std::vector<int> codes;
    for (const Tesk::CFileDialogFormat& format : context.Formats) {
        codes.push_back(format.Code);
    }
    return codes;
}

// The calls mix the full list (-1) with single targets on purpose. Asking for -1 again after
// targets 0 and 3 must give nine entries, so a narrowed list may not linger.
TEST_F(SaveDialogTest, TargetListsAndTheFullListBuiltAgainAfterASingleOne) {
    EXPECT_EQ(Codes(GetSaveFormats(-1)), (std::vector<int>{1, 3, 4, 5, 6, 20, 0, 10, 14}));
    EXPECT_EQ(GetSaveFormats(-1).Formats[8].Filter, u"*.htm;*.html");
    EXPECT_EQ(Codes(GetSaveFormats(0)), (std::vector<int>{1, 3}));
    EXPECT_EQ(Codes(GetSaveFormats(3)), (std::vector<int>{10}));
    EXPECT_EQ(Codes(GetSaveFormats(-1)).size(), 9u);
    // Writing into an open word-processor document offers code 22 with the DOC text.
    const Tesk::CFileDialogContext& active = GetSaveFormats(5);
    // Asserted rather than expected, because the next check reads Formats[0] and an empty list
    // would have no such element.
    ASSERT_EQ(Codes(active), (std::vector<int>{22}));
    EXPECT_EQ(active.Formats[0].Description, u"Microsoft Word document (*.doc)");
    EXPECT_EQ(Codes(GetSaveFormats(7)), (std::vector<int>{20}));
    // The PDF with an added text layer has a list of its own; there is no target 9.
    EXPECT_EQ(Codes(GetSaveFormats(8)), (std::vector<int>{21}));
    EXPECT_TRUE(AppTest::RaisesInternalError([] { GetSaveFormats(9); }));

    Tesk::CFileDialogContext& all = GetSaveFormats(-1);
    // The result is the zero-based place of the code: 4 follows 1 and 3, so it is 2. The path is
    // split after its last slash into folder and name.
    EXPECT_EQ(SetSaveDialogFile(all, u"/out/report.xls", 4), 2);
    EXPECT_EQ(all.InitialName, u"report.xls");
    EXPECT_EQ(all.InitialFolder, u"/out/");
    // The nine entries have indexes 0 to 8, so 9 is one past the end and means not found.
    EXPECT_EQ(SetSaveDialogFile(all, u"", 22), 9); // absent: selection unchanged
    EXPECT_EQ(all.SelectedIndex, 2);
}

// An extension that already fits the code stays as typed, whatever its case. Otherwise Replace
// swaps it and no Replace appends: report.txt with code 1 becomes report.doc or report.txt.doc. A
// trailing dot is not doubled, and a dot in a folder name does not count as an extension.
TEST_F(SaveDialogTest, NamingRule) {
    struct Case {
        const char16_t* Path;
        int Code;
        bool Replace;
        const char16_t* Expected;
    } cases[] = {
            {u"/d/report.txt", 1, true, u"/d/report.doc"},  {u"/d/report.txt", 1, false, u"/d/report.txt.doc"},
            {u"/d/report.DOC", 1, true, u"/d/report.DOC"},  {u"/d/report.DOC", 1, false, u"/d/report.DOC"},
            {u"/d/report", 1, false, u"/d/report.doc"},     {u"/d/report", 1, true, u"/d/report.doc"},
            {u"/d/report.", 3, false, u"/d/report.docx"},   {u"/d/page.htm", 14, false, u"/d/page.htm"},
            {u"/d/page.html", 14, true, u"/d/page.html"},   {u"/d/page.HTML", 14, false, u"/d/page.HTML"},
            {u"/d/data.xls", 5, true, u"/d/data.xlsx"},     {u"/d/archive.tar.gz", 10, false, u"/d/archive.tar.gz.txt"},
            {u"/d.dir/name", 0, false, u"/d.dir/name.rtf"},
    };
    const Tesk::CFileDialogContext& all = GetSaveFormats(-1);
    for (const Case& c : cases) {
        EXPECT_EQ(GetOutputFileName(all, c.Path, c.Code, c.Replace), CUnicodeString(c.Expected))
                << CUnicodeString(c.Path).ToUtf8() << " " << c.Code;
    }
    // Code 22 is not among all targets' types: no name; another missing code is a fault.
    EXPECT_TRUE(GetOutputFileName(all, u"/d/report", 22, false).IsEmpty());
    EXPECT_TRUE(AppTest::RaisesInternalError([&] { GetOutputFileName(all, u"/d/report", 21, false); }));
    // The same code 22 does give a name once the list holds it, as the list of target 5 does.
    EXPECT_EQ(GetOutputFileName(GetSaveFormats(5), u"/d/report", 22, false), CUnicodeString(u"/d/report.doc"));
}

} // namespace

namespace {

// Answers the program's questions No first, then Yes, and keeps their texts.
class CAnsweringUser : public OxObj::CMessageHandler {
public:
    // The text is kept before the count is tested, so the first question sees a size of 1 and gets
    // No; later ones get Yes.
    int DoMessage(HWND, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString&, UINT flags) override {
        Questions.push_back(text.ToUtf8());
        EXPECT_EQ(flags, UINT(MB_YESNO | MB_ICONQUESTION));
        return Questions.size() == 1 ? IDNO : IDYES;
    }
    std::vector<std::string> Questions;
};

// The simulated user accepts the name on each timer step. The first accept meets No and the dialog
// stays; the next meets Yes and ends DoModal with IDOK.
TEST_F(SaveDialogTest, ReplacingAFileIsAskedAndNoKeepsTheDialogOpen) {
    Tesk::EnsureApplication();
    AppTest::CTempFolder folder;
    // The file has to exist under the very name that "report" and code 1 lead to, or no question
    // would come up.
    ToolsetTest::WriteBytes(folder.File("report.doc"), "old");
    const CUnicodeString expected = folder.File("report.doc");
    Tesk::CFileDialogContext& formats = GetSaveFormats(0);
    // Points the dialog at the temporary folder and selects code 1, so the bare name typed later
    // resolves to the expected path.
    SetSaveDialogFile(formats, folder.File("start.doc"), 1);

    CAnsweringUser answers;
    OxObj::CMessageHandlerSwitcher switcher(&answers);
    bool stillOpenAfterNo = false;
    // Set up before DoModal, which does not return until the dialog closes; the timer fires from
    // the event loop inside it.
    MainUiTest::CUser user([&](QFileDialog& dialog, int) {
        if (answers.Questions.size() == 1) {
            stillOpenAfterNo = dialog.isVisible();
        }
        if (QLineEdit* box = MainUiTest::NameBox(&dialog)) {
            box->setText(QStringLiteral("report"));
        }
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own version still runs.
        static_cast<QDialog&>(dialog).accept();
        // Returning false keeps the steps coming, which the second accept needs.
        return false;
    });
    CSaveToDialog dialog(nullptr, 0);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(stillOpenAfterNo);
    EXPECT_EQ(dialog.GetOutputPath(), expected);
    EXPECT_EQ(dialog.GetSelectedFormatCode(), 1);
    ASSERT_EQ(answers.Questions.size(), 2u);
    EXPECT_EQ(answers.Questions[0], expected.ToUtf8() + " already exists.\r\nDo you want to replace it?");
}

} // namespace
