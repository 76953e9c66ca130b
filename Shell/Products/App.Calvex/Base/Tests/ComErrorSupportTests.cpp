/*
 * Drives the COM error helpers through their effects: returned HRESULTs, the thread's error text,
 * thrown exceptions and the trace log. A small sample automation method turns its argument into
 * success, a failed check or a user abort, so one test can follow all three exits. The error text
 * is per-thread state that taking it reads, so the order of calls and checks matters.
 */
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Atl/ComErrorSupport.h"
#include "TestSupport/OfficeObjectFake.h"
#include "OxObj/Messages.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;

namespace {

// An automation method as the program's objects write them.
HRESULT SampleMethod(int outcome) {
    AUTOMATION_METHOD_BEGIN(u"CSampleServer::Convert")
    if (outcome == 1) {
        OxObj::GenerateCheck(ERR_CV_NO_OUTPUT_NAME);
    }
    if (outcome == 2) {
        OxObj::ThrowUserException();
    }
    return AUTOMATION_SUCCESS();
    // Exceptions raised above leave as codes: outcome 1 returns E_FAIL, outcome 2 returns E_ABORT.
    AUTOMATION_METHOD_END
}

} // namespace

using ComErrorSupportTest = AppTest::CTracedTest;

TEST_F(ComErrorSupportTest, AutomationMethodTracesAndConverts) {
    // Stale text is planted so the next check proves that a successful call clears it.
    Com::SetErrorText(u"left over");
    EXPECT_EQ(SampleMethod(0), S_OK);
    EXPECT_EQ(Com::TakeErrorDescription(), u"");
    EXPECT_EQ(SampleMethod(1), E_FAIL);
    std::u16string text = ERR_CV_NO_OUTPUT_NAME.GetText().View().data();
    EXPECT_EQ(Com::TakeErrorDescription(), text);
    EXPECT_EQ(SampleMethod(2), E_ABORT);
    // A user abort reports no description, unlike the failed check before it.
    EXPECT_EQ(Com::TakeErrorDescription(), u"");
    std::u16string log = LogText();
    EXPECT_NE(log.find(u"OK : CSampleServer::Convert.\r\n"), std::u16string::npos);
    EXPECT_NE(log.find(u"Exception : " + text + u"\r\nFAILED : CSampleServer::Convert.\r\n"), std::u16string::npos);
}

TEST_F(ComErrorSupportTest, ThrowCOMErrorCarriesTheThreadsErrorInformation) {
    Com::SetErrorText(u"The document is locked.");
    try {
        ThrowCOMError(DISP_E_EXCEPTION);
    } catch (OxObj::CCOMException* exception) {
        EXPECT_EQ(exception->GetHRESULT(), DISP_E_EXCEPTION);
        ASSERT_NE(exception->GetErrorInfo(), nullptr);
        EXPECT_NE(std::u16string(exception->GetErrorText().View()).find(u"The document is locked."),
                  std::u16string::npos);
        // The exception is caught by pointer, so the handler has to delete it.
        exception->Delete();
    }
    // S_FALSE is a success code and is handed back, not thrown.
    EXPECT_EQ(CheckComResult(S_FALSE), S_FALSE);
}

TEST_F(ComErrorSupportTest, ActiveObjectIsFoundByClassOnly) {
    const CLSID clsid = Com::MakeGuid("{6B1D37E2-44C8-4B0E-9A31-2D6C0F4E8A11}");
    EXPECT_EQ(GetActiveComObject(clsid), nullptr);
    COfficeObjectFake object(IID_IDispatch, u"");
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&object, clsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    IUnknown* found = GetActiveComObject(clsid);
    EXPECT_EQ(found, static_cast<IUnknown*>(static_cast<IDispatch*>(&object)));
    if (found != nullptr) {
        // The lookup hands out a counted reference that the caller must release.
        found->Release();
    }
    // The strong registration holds a reference to a stack object, so it has to end before the
    // scope does.
    RevokeActiveObject(cookie, nullptr);
    try {
        GetActiveComObjectByProgID(u"Calvex.NoSuchProgId.1");
        ADD_FAILURE() << "an unknown ProgID was found";
    } catch (OxObj::CCOMException* exception) {
        EXPECT_TRUE(FAILED(exception->GetHRESULT()));
        exception->Delete();
    }
}
