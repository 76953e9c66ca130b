/*
 * Checks the process context and its progress dialog: what the dialog shows at the start, how
 * cancelling and quitting become attribute bits, and when Finish() leaves the dialog open. Tests
 * drive it through real window messages, which take effect when the context pumps the queue. A
 * context made without a window is covered as well.
 */
#include "TaskProcessor/Source/ProcessContextImpl.h"

#include "TaskProcessor/Tests/TaskProcessorTestSupport.h"

namespace {

using TaskProcessorTest::RaisesInternalError;

class ProcessContextTest : public TaskProcessorTest::CWindowTest {};

// Finish keeps the dialog open (finished) only when the log holds lines and
// neither the user nor the program stopped the operation.
TEST_F(ProcessContextTest, FinishKeepsTheDialogOnlyForALogWorthReading) {
    struct Case {
        DWORD bits;
        bool keptOpen;
    } cases[] = {
            {0, false},
            {PA_WarningLogged, true},
            {PA_Failed | PA_ErrorLogged, true},
            {PA_Cancelled | PA_ErrorLogged, false},
            {PA_StopRequested | PA_WarningLogged, false},
            {PA_Quit | PA_ErrorLogged, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bits);
        auto context = StartContext();
        CProcessDialog& dialog = context->GetDialogObject();
        context->GetAttributes()->ModifyAttributes(0, test.bits);
        // Closes the dialog as the user does once the finished state runs.
        dialog.PostMessage(WM_CLOSE);
        // The finished state runs inside this call, so the WM_CLOSE has to be queued beforehand;
        // code after it would be too late to close the dialog.
        context->Finish();
        EXPECT_EQ(dialog.IsFinished(), test.keptOpen);
        EXPECT_EQ(dialog.GetPosition(), test.keptOpen ? 100 : 0);
        // Drops whatever this case left in the queue, so the next one starts empty.
        Tesk::ResetMessageQueue();
    }
}

TEST_F(ProcessContextTest, CancelButtonSetsTheCancelBitOnce) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    Tesk::CButton button(dialog.GetDlgItem(CProcessDialog::IDC_CANCEL_CLOSE));
    button.Click();
    context->PumpMessages();
    EXPECT_EQ(context->GetAttributes()->GetAttributes(), DWORD(PA_Cancelled));
    EXPECT_TRUE(context->IsStopped());
    // The disabled button prevents a second cancel, while the dialog stays open.
    EXPECT_FALSE(button.IsWindowEnabled());
    EXPECT_TRUE(dialog.IsWindow());
}

TEST_F(ProcessContextTest, QuitDuringAnOperationSetsTheQuitBit) {
    auto context = StartContext();
    PostQuitMessage(0);
    // Pumping takes the quit message from the queue and records it as PA_Quit, where the running
    // operation can see it.
    context->PumpMessages();
    EXPECT_EQ(context->GetAttributes()->GetAttributes() & PA_Quit, DWORD(PA_Quit));
}

TEST_F(ProcessContextTest, WithoutWindowTheDialogIsAnInternalError) {
    CProcessContext context(nullptr, OxObj::CUnicodeString(u"Task"), OxObj::CUnicodeString());
    EXPECT_FALSE(context.HasDialogWindow());
    EXPECT_EQ(context.GetDialogWindow(), nullptr);
    // Callers have to ask HasDialogWindow() first: GetDialogWindow() answers null without a
    // dialog, but these two raise an error.
    EXPECT_TRUE(RaisesInternalError([&] { context.GetDialog(); }));
    EXPECT_TRUE(RaisesInternalError([&] { context.GetProcessCallback(); }));
    // Painting only: nothing is dispatched, no bit is set.
    context.PumpMessages();
    EXPECT_EQ(context.GetAttributes()->GetAttributes(), 0u);
}

TEST_F(ProcessContextTest, StartShowsNameAndDescription) {
    auto context = StartContext();
    CProcessDialog& dialog = context->GetDialogObject();
    EXPECT_TRUE(context->HasDialogWindow());
    EXPECT_EQ(dialog.GetDlgItemText(CProcessDialog::IDC_STEP_TEXT), u"Step");
    EXPECT_EQ(dialog.GetWindowText(), u"Converting 0% complete");
}

} // namespace
