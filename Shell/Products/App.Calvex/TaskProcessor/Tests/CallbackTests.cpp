/*
 * Drives the recognise, export and add-images callbacks and the process message handler directly,
 * with no engine behind them, and checks what they leave in a process context. Each fixture test
 * starts a context, calls a callback or raises a warning, then reads back the log tree of the
 * context's dialog, its attribute bits and the callback's answer. The log and the bits are checked
 * separately because one can change without the other: a message may set a bit and add no line.
 * Arguments out of range must raise an internal error.
 */
#include "TaskProcessor/Engine/AddImagesCallback.h"
#include "TaskProcessor/Engine/EngineProcessMessageHandler.h"
#include "TaskProcessor/Engine/ExportCallback.h"
#include "TaskProcessor/Engine/RecognizeCallback.h"
#include "Base/Application/StartupMessages.h"
#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

class CallbackTest : public TaskProcessorTest::CWindowTest {};

// An exception whose text is given.
class CTextException : public OxObj::CException {
public:
    explicit CTextException(const char16_t* text_) : text(text_) {}
    OxObj::CUnicodeString GetErrorText() const override { return OxObj::CUnicodeString(text); }

private:
    const char16_t* text;
};

// The batch is done + left pages, and the page in work counts among those left, so the result is
// (done * 100 + percent) / (done + left), rounded down. With 1 done, 3 left and 50 percent that is
// 150 / 4 = 37; with 2 done and 1 left it is 250 / 3 = 83.
TEST(PageProgress, EachPageTakesItsShare) {
    struct Case {
        int done, left, percent, expected;
    } cases[] = {
            {0, 0, 40, 40}, // no page counts: the percent within the page directly
            {0, 4, 0, 0},   {0, 4, 100, 25}, {1, 3, 50, 37}, {3, 1, 100, 100}, {2, 1, 50, 83},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.done << "/" << test.left << " " << test.percent);
        EXPECT_EQ(PageProgressPercent(test.done, test.left, test.percent), test.expected);
    }
}

// A warning raised during a stage is an error line under the current step.
TEST_F(CallbackTest, WarningsBecomeErrorLinesUnderTheCurrentStep) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    HTREEITEM step = dialog.AddGroupLine(nullptr, OxObj::CUnicodeString(u"Step one"), 2);
    CEngineProcessMessageHandler handler(context.get());
    // Declared after the handler, so it is destroyed before the handler it points to.
    OxObj::CMessageHandlerSwitcher use(&handler, true);
    // The expected lines add up over the cases, because both log under the same step. The second
    // case adds nothing, so the list is still the one line of the first. Each CR and LF becomes
    // one space, hence the two spaces in "disk  full".
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> lines;
    } cases[] = {
            {u"disk\r\nfull", {u"disk  full"}}, {u"\r\n\n", {u"disk  full"}}, // only line breaks: nothing logged
    };
    for (const Case& test : cases) {
        // Clears the bit the previous case set, so the check below proves that this case set it
        // again, even when its text gave no line.
        context->GetAttributes()->ModifyAttributes(PA_ErrorLogged, 0);
        CTextException* exception = new CTextException(test.text);
        OxObj::Warning(exception);
        // The raiser still owns the exception after Warning and must delete it.
        exception->Delete();
        EXPECT_EQ(ChildTexts(dialog, step), test.lines);
        EXPECT_EQ(context->GetAttributes()->GetAttributes() & PA_ErrorLogged, DWORD(PA_ErrorLogged));
    }
    EXPECT_EQ(dialog.GetLineImage(Tesk::CTreeCtrl(dialog.GetDlgItem(CProcessDialog::IDC_LOG_TREE)).GetChildItem(step)),
              CEngineProcessMessageHandler::ErrorImage);
}

TEST_F(CallbackTest, PageMessagesAreBoundToTheirPageAndSeverityThreeStops) {
    auto context = StartContext();
    OxObj::CPtr<CRecognizeCallback> callback(new CRecognizeCallback(context.get()));
    // Severity 1 logs a warning and lets the stage go on.
    callback->OnPageMessage(nullptr, OxObj::CUnicodeString(u"faint text"), 1, 0);
    EXPECT_TRUE(callback->Continue());
    callback->OnPageMessage(nullptr, OxObj::CUnicodeString(u"engine note"), 2, 5); // kinds 3-8 are not logged
    callback->OnPageMessage(nullptr, OxObj::CUnicodeString(u"unreadable"), 3, 1);
    EXPECT_FALSE(callback->Continue());
    // The exact set of bits: severity 1 gave the warning bit, severity 3 the error and failed
    // bits, and the unlogged note in between nothing more.
    EXPECT_EQ(context->GetAttributes()->GetAttributes(), DWORD(PA_WarningLogged | PA_ErrorLogged | PA_Failed));
    CProcessDialog& dialog = context->GetDialogObject();
    const std::vector<std::u16string> stage = ChildTexts(dialog, nullptr);
    // Both messages share one stage line, which is made once and not per message.
    ASSERT_EQ(stage.size(), 1u);
    EXPECT_EQ(stage[0], std::u16string(MSG_CV_RECOGNIZE_MESSAGE_TITLE.UnicodeStr().Ptr()));
    HTREEITEM stageLine = Tesk::CTreeCtrl(dialog.GetDlgItem(CProcessDialog::IDC_LOG_TREE)).GetRootItem();
    EXPECT_EQ(ChildTexts(dialog, stageLine), (std::vector<std::u16string>{u"faint text", u"unreadable"}));
    // Severity ends at 3 and a page's percent at 100; a value beyond is a caller's mistake and not
    // something to log.
    EXPECT_TRUE(RaisesInternalError([&] { callback->OnPageMessage(nullptr, OxObj::CUnicodeString(u"x"), 4, 0); }));
    EXPECT_TRUE(RaisesInternalError([&] { callback->OnPageMessage(nullptr, OxObj::CUnicodeString(u"x"), 0, 9); }));
    EXPECT_TRUE(RaisesInternalError([&] { callback->OnPagePercent(nullptr, 101); }));
}

TEST_F(CallbackTest, StageLineOnlyWhenSomethingIsLoggedOrEveryStageIsLogged) {
    auto context = StartContext();
    OxObj::CPtr<CExportCallback> quiet(new CExportCallback(context.get(), EK_SaveDocument));
    EXPECT_TRUE(quiet->PumpAndContinue());
    EXPECT_TRUE(ChildTexts(context->GetDialogObject(), nullptr).empty());
    // The switch is static and so outlives this test; it must be set back below, or later tests
    // would find stage lines they do not expect.
    CCallbackBase::SetLogAllStages(true);
    OxObj::CPtr<CExportCallback> logged(new CExportCallback(context.get(), EK_SaveImages));
    logged->PumpAndContinue();
    CCallbackBase::SetLogAllStages(false);
    // Only the second callback's title is there: the first one pumped while the switch was off and
    // logged nothing.
    EXPECT_EQ(ChildTexts(context->GetDialogObject(), nullptr),
              std::vector<std::u16string>{MSG_CV_SAVE_IMAGES_MESSAGE_TITLE.UnicodeStr().Ptr()});
    EXPECT_TRUE(RaisesInternalError([&] { CExportCallback(context.get(), 3); }));
}

TEST_F(CallbackTest, PasswordsComeFromTheListOncePerFile) {
    auto context = StartContext();
    OxObj::CArray<OxObj::CUnicodeString> files;
    files.Add(OxObj::CUnicodeString(u"/data/a.pdf"));
    files.Add(OxObj::CUnicodeString(u"/data/b.pdf"));
    OxObj::CArray<OxObj::CString> none;
    OxObj::CPtr<CAddImagesCallback> without(new CAddImagesCallback(context.get(), files, none));
    OxObj::CString password;
    EXPECT_EQ(without->RequestPassword(files[0], password), int(PA_NoAnswer));
    EXPECT_EQ(without->GetPasswordBudget(), 0);

    OxObj::CArray<OxObj::CString> stored;
    stored.Add(OxObj::CString("alpha"));
    stored.Add(OxObj::CString("beta"));
    OxObj::CPtr<CAddImagesCallback> with(new CAddImagesCallback(context.get(), files, stored));
    // Passwords pair with files by position: the second file gets the second entry, "beta".
    EXPECT_EQ(with->RequestPassword(files[1], password), int(PA_Given));
    EXPECT_STREQ(password.Ptr(), "beta");
    EXPECT_EQ(with->GetPasswordBudget(), 39);
    // Asked again: the stored password was wrong.
    EXPECT_EQ(with->RequestPassword(files[1], password), int(PA_NoAnswer));
    EXPECT_EQ(context->GetAttributes()->GetAttributes() & PA_ErrorLogged, DWORD(PA_ErrorLogged));
    // A path outside the list given to the constructor has no position to look a password up by.
    EXPECT_TRUE(RaisesInternalError([&] { with->RequestPassword(OxObj::CUnicodeString(u"/other.pdf"), password); }));

    OxObj::CDynamicBitSet pages;
    // All three pages of the file are chosen, without a question to the user.
    with->ChoosePages(files[0], 0, 3, pages);
    EXPECT_EQ(pages.Count(), 3);
}

} // namespace
