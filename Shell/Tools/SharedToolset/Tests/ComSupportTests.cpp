/*
 * Checks how exceptions turn into HRESULTs at a COM boundary, and what each kind leaves behind in
 * the trace log and in the COM error description. The fixture opens a fresh log and resets the
 * error description before each test, so both can be compared with exact texts. Most tests hand an
 * exception to a handler, then read the log and take the description. The last two use a fake
 * automation object to check a guard that sets and restores a property, and an interface query
 * that answers null.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "DispatchFake.h"
#include "ToolsetTestSupport.h"

using OxObj::CUnicodeString;

namespace {

// Its text is what the tests expect to find again in the log and in the error description.
const OxObj::CError ERR_TOOLSET_TEST_CHECK(u"ERR_TOOLSET_TEST_CHECK", 0, u"The check failed.");

// Runs a raising function and hands over the exception it threw, so a test can hold it like one
// made with new. The caller then owns it; null means nothing was thrown. As the parameter is a
// plain function pointer, only lambdas without captures fit.
OxObj::CException* Caught(void (*raise)()) {
    try {
        raise();
    } catch (OxObj::CException* exception) {
        return exception;
    }
    return nullptr;
}

class ComSupportTest : public ToolsetTest::CTraceLogTest {
protected:
    // The base class goes first because it opens the log. The description is taken and dropped so
    // that one left by an earlier test cannot reach a test that expects an empty text.
    void SetUp() override {
        CTraceLogTest::SetUp();
        InstallComErrorInfoOperations();
        Com::TakeErrorDescription();
    }
};

} // namespace

TEST_F(ComSupportTest, ExceptionsBecomeTheirHResults) {
    struct Case {
        const char* what;
        OxObj::CException* exception;
        HRESULT expected;
    };
    // System codes are placed in the low word of 0x80070000: 32 is 0x20 and gives 0x80070020, and
    // 5 gives E_ACCESSDENIED. Code 0 would read as success, so E_FAIL is expected. 0x8007000E is
    // already a failing HRESULT and has to come through unchanged.
    Case cases[] = {
            {"user", Caught([] { OxObj::ThrowUserException(); }), E_ABORT},
            {"internal", new OxObj::CInternalError(__FILE__, __LINE__, OxObj::IET_Assert, 0), E_UNEXPECTED},
            {"com", new OxObj::CCOMException(DISP_E_EXCEPTION, nullptr), DISP_E_EXCEPTION},
            {"file 32", new OxObj::CFileException(32, CUnicodeString(u"a.txt")), static_cast<HRESULT>(0x80070020u)},
            {"file 5", new OxObj::CFileException(5, CUnicodeString(u"a.txt")), E_ACCESSDENIED},
            {"last error 0", new OxObj::CLastErrorException(0), E_FAIL},
            {"last error 2", new OxObj::CLastErrorException(2), static_cast<HRESULT>(0x80070002u)},
            {"last error negative", new OxObj::CLastErrorException(0x8007000Eu), E_OUTOFMEMORY},
            {"check", new OxObj::CCheckException(ERR_TOOLSET_TEST_CHECK, {}, {}, {}), E_FAIL},
            {"memory", Caught([] { OxObj::ThrowMemoryException(); }), E_OUTOFMEMORY},
    };
    // HandleComException comes last for each entry, and the exception is not used after it. The
    // memory exception is checked through that call alone.
    for (const Case& c : cases) {
        ASSERT_NE(c.exception, nullptr) << c.what;
        if (dynamic_cast<OxObj::CMemoryException*>(c.exception) == nullptr) {
            EXPECT_EQ(ExceptionToHResult(c.exception), c.expected) << c.what;
        }
        EXPECT_EQ(HandleComException(c.exception), c.expected) << c.what;
    }
}

TEST_F(ComSupportTest, ComExceptionWritesItsNumberInUpperCaseHex) {
    OxObj::CException* exception = new OxObj::CCOMException(DISP_E_EXCEPTION, nullptr);
    // The text is fetched while the exception is still at hand, since it is not touched again
    // after being handled.
    CUnicodeString text = exception->GetErrorText();
    EXPECT_EQ(HandleComException(exception), DISP_E_EXCEPTION);
    std::u16string line = u"COM Exception #80020009 : " + std::u16string(text.View()) + u"\r\n";
    EXPECT_NE(LogText().find(line), std::u16string::npos);
    EXPECT_EQ(Com::TakeErrorDescription(), std::u16string(text.View()));
}

TEST_F(ComSupportTest, CheckErrorGivesItsTextAsErrorInformation) {
    EXPECT_EQ(HandleComException(new OxObj::CCheckException(ERR_TOOLSET_TEST_CHECK, {}, {}, {})), E_FAIL);
    EXPECT_NE(LogText().find(u"Exception : The check failed.\r\n"), std::u16string::npos);
    EXPECT_EQ(Com::TakeErrorDescription(), u"The check failed.");
}

TEST_F(ComSupportTest, SilentCancelWritesItsLineButSetsNoErrorInformation) {
    // The caller still gets a failure code, E_ABORT, but the log line ends after the colon and
    // there is no text to show a user.
    EXPECT_EQ(HandleComException(Caught([] { OxObj::ThrowUserException(); })), E_ABORT);
    EXPECT_NE(LogText().find(u"Exception : \r\n"), std::u16string::npos);
    EXPECT_EQ(Com::TakeErrorDescription(), u"");
}

TEST_F(ComSupportTest, MemoryExceptionWritesNothing) {
    // Comparing the whole log before and after proves that no line at all was added, which a
    // search for one text could not.
    std::u16string before = LogText();
    EXPECT_EQ(HandleComException(Caught([] { OxObj::ThrowMemoryException(); })), E_OUTOFMEMORY);
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Com::TakeErrorDescription(), u"");
}

TEST_F(ComSupportTest, StandardExceptionGivesUnexpectedWithItsText) {
    std::u16string before = LogText();
    EXPECT_EQ(HandleStdException(std::runtime_error("disk on fire")), E_UNEXPECTED);
    // Unlike the OxObj exceptions above, a standard exception leaves its text only in the error
    // description, not in the log.
    EXPECT_EQ(LogText(), before);
    EXPECT_EQ(Com::TakeErrorDescription(), u"disk on fire");
}

TEST_F(ComSupportTest, BoundaryCatchConvertsEveryKind) {
    // Kinds 1 to 3 throw a check, a standard exception and a plain int; kind 0 returns normally.
    // The macro supplies the handlers for this try block and the HRESULT they return, so it must
    // follow the block directly.
    auto call = [](int kind) -> HRESULT {
        try {
            if (kind == 1) {
                OxObj::GenerateCheck(ERR_TOOLSET_TEST_CHECK);
            }
            if (kind == 2) {
                throw std::logic_error("logic");
            }
            if (kind == 3) {
                throw 42;
            }
            return S_OK;
        }
        TOOLSET_COM_BOUNDARY_CATCH
    };
    EXPECT_EQ(call(0), S_OK);
    EXPECT_EQ(call(1), E_FAIL);
    EXPECT_EQ(call(2), E_UNEXPECTED);
    EXPECT_EQ(call(3), E_UNEXPECTED);
}

namespace {

// An automation object with one boolean property "Visible".
class CVisibleObject : public ComTest::CDispatchFake {
public:
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
        if (std::u16string(names[0]) != u"Visible") {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        // An arbitrary identifier: Invoke ignores the one it is given and goes by the flags alone.
        ids[0] = 7;
        return S_OK;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // The flags are compared as a whole, so a call that combines several of them ends in
        // DISP_E_MEMBERNOTFOUND.
        if (flags == DISPATCH_PROPERTYGET) {
            *result = Com::MakeVariantBool(visible);
            return S_OK;
        }
        if (flags == DISPATCH_PROPERTYPUT && parameters->cArgs == 1 && parameters->rgvarg[0].vt == VT_BOOL) {
            // Compared with VARIANT_FALSE because a true VARIANT_BOOL is -1, not 1.
            visible = parameters->rgvarg[0].boolVal != VARIANT_FALSE;
            puts++;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    bool visible = false;
    // Counts successful writes, which lets a test tell a restored property from one that was never
    // set.
    int puts = 0;
};

} // namespace

TEST_F(ComSupportTest, PropertyGuardSetsAndRestores) {
    CVisibleObject object;
    {
        // The inner block ends the guard's life, and its destructor is what restores the property.
        CDispatchPropertyGuard guard;
        guard.Set(&object, CUnicodeString(u"Visible"), true);
        EXPECT_TRUE(object.visible);
        // One reference is the object's own, the other is held by the guard until it is destroyed.
        EXPECT_EQ(object.references, 2u);
        // A guard remembers a single property, so a second Set is an internal error. It must not
        // write either: the 2 puts counted below are the first Set and the restore.
        EXPECT_TRUE(ToolsetTest::RaisesInternalError([&] { guard.Set(&object, CUnicodeString(u"Visible"), true); }));
    }
    EXPECT_FALSE(object.visible);
    EXPECT_EQ(object.puts, 2);
    EXPECT_EQ(object.references, 1u);

    CDispatchPropertyGuard unknown;
    try {
        // The failure code of the name lookup is expected to arrive as a COM exception rather than
        // be swallowed.
        unknown.Set(&object, CUnicodeString(u"Hidden"), true);
        ADD_FAILURE() << "an unknown property was set";
    } catch (OxObj::CCOMException* exception) {
        EXPECT_EQ(exception->GetHRESULT(), DISP_E_UNKNOWNNAME);
        exception->Delete();
    }
}

TEST_F(ComSupportTest, QueryInterfaceOrNullGivesNullForAMissingInterface) {
    CVisibleObject object;
    EXPECT_EQ(QueryInterfaceOrNull(&object, IID_IErrorInfo), nullptr);
    void* dispatch = QueryInterfaceOrNull(&object, IID_IDispatch);
    // The result is a void pointer, so the object is cast to the same interface before the
    // addresses are compared.
    EXPECT_EQ(dispatch, static_cast<IDispatch*>(&object));
    // Gives back the reference that the successful query added.
    object.Release();
    // A missing interface is an ordinary answer, but a null object counts as a programming error.
    EXPECT_TRUE(ToolsetTest::RaisesInternalError([] { QueryInterfaceOrNull(nullptr, IID_IDispatch); }));
}
