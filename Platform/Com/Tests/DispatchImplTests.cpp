/*
 * Tests the CDispatchImpl base through a small recording object, and the per-thread error
 * information. The fixture creates the object with one reference and drops it in TearDown, where
 * the destroyed flag shows whether a test left a reference behind. Calls go in by name through
 * InvokeByName or directly through Invoke, pass the base's checks against the Members table and
 * end in CRecorder::InvokeMember. The error information test needs no object and stands apart from
 * the fixture.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Com/DispatchImpl.h"

namespace {

// The tests depend on these entries: Concat is a method that needs at least one argument, and
// Title is a property without the method flag.
const Com::CDispatchMember Members[] = {
        {u"Concat", 1, DISPATCH_METHOD, 1, 3},
        {u"Title", 2, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 1},
};

// Records what the helper base hands over.
class CRecorder final : public Com::CDispatchImpl {
public:
    explicit CRecorder(bool* destroyed) : CDispatchImpl(IID_IDispatch, Members), destroyed(destroyed) {}
    ~CRecorder() override { *destroyed = true; }

    std::u16string title;

protected:
    HRESULT InvokeMember(DISPID id, WORD kind, const std::vector<VARIANT*>& arguments, VARIANT* result) override {
        if (id == 1) {
            std::u16string joined;
            for (VARIANT* argument : arguments) {
                std::u16string text;
                // ArgumentText also refuses the integer argument of the last row in
                // CallsOutsideTheListAreRefused, which is how that row gets DISP_E_TYPEMISMATCH.
                if (FAILED(ArgumentText(argument, text))) {
                    return DISP_E_TYPEMISMATCH;
                }
                joined += text;
            }
            if (result != nullptr) {
                *result = Com::MakeVariantBStr(joined);
            }
            return S_OK;
        }
        if (kind == DISPATCH_PROPERTYPUT) {
            return ArgumentText(arguments[0], title);
        }
        if (result != nullptr) {
            *result = Com::MakeVariantBStr(title);
        }
        return S_OK;
    }

private:
    bool* destroyed;
};

class DispatchImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        object = new CRecorder(&destroyed);
        // The object has no reference of its own after new; this one is the fixture's, and the
        // Release in TearDown must be the last.
        object->AddRef();
    }
    void TearDown() override {
        object->Release();
        EXPECT_TRUE(destroyed);
    }

    DISPID IdOf(const char16_t* name) {
        // LPOLESTR points to writable characters, so the literal is copied first.
        std::u16string copy = name;
        LPOLESTR names[] = {copy.data()};
        DISPID id = 0;
        object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        return id;
    }

    bool destroyed = false;
    CRecorder* object = nullptr;
};

TEST_F(DispatchImplTest, NamesAreFoundWithoutRegardToCase) {
    EXPECT_EQ(IdOf(u"concat"), 1);
    EXPECT_EQ(IdOf(u"TITLE"), 2);
    // IdOf starts from 0 and ignores the HRESULT, so this shows that the failed lookup itself
    // wrote DISPID_UNKNOWN. The direct call below checks the error code.
    EXPECT_EQ(IdOf(u"Missing"), DISPID_UNKNOWN);
    std::u16string name = u"Missing";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchImplTest, ArgumentsArriveFirstToLast) {
    std::vector<VARIANT> arguments = {Com::MakeVariantBStr(u"a"), Com::MakeVariantBStr(u"b"),
                                      Com::MakeVariantBStr(u"c")};
    Com::CVariant result;
    // The arguments are given in reading order, while DISPPARAMS holds the last one first. If the
    // order were not turned back on the way, the result would be "cba".
    ASSERT_EQ(Com::InvokeByName(object, u"Concat", DISPATCH_METHOD, arguments, &result), S_OK);
    EXPECT_EQ(Com::BStrToString(result.bstrVal), u"abc");
    for (VARIANT& argument : arguments) {
        // These are plain VARIANTs, which do not free their BSTRs when the vector goes; result is
        // a CVariant.
        VariantClear(&argument);
    }
}

TEST_F(DispatchImplTest, PropertyPutAndGet) {
    std::vector<VARIANT> value = {Com::MakeVariantBStr(u"Report")};
    EXPECT_EQ(Com::InvokeByName(object, u"Title", DISPATCH_PROPERTYPUT, value, nullptr), S_OK);
    Com::CVariant result;
    // Asks with both flags, as a caller that cannot tell a property from a method would; Title
    // matches through its get flag alone.
    EXPECT_EQ(Com::InvokeByName(object, u"Title", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result), S_OK);
    EXPECT_EQ(Com::BStrToString(result.bstrVal), u"Report");
    VariantClear(&value[0]);
}

TEST_F(DispatchImplTest, CallsOutsideTheListAreRefused) {
    VARIANT argument = Com::MakeVariantI4(1);
    DISPID named = 7;
    struct Case {
        DISPID id;
        IID iid;
        WORD flags;
        UINT arguments;
        UINT namedArguments;
        HRESULT expected;
    };
    // Each row breaks one rule: unknown id, wrong iid, a kind Concat lacks, too few arguments, a
    // named argument. The last row passes those checks and fails inside InvokeMember, because the
    // argument is a VT_I4.
    const Case cases[] = {
            {9, IID_NULL, DISPATCH_METHOD, 1, 0, DISP_E_MEMBERNOTFOUND},
            {1, IID_IDispatch, DISPATCH_METHOD, 1, 0, DISP_E_UNKNOWNINTERFACE},
            {1, IID_NULL, DISPATCH_PROPERTYGET, 1, 0, DISP_E_MEMBERNOTFOUND},
            {1, IID_NULL, DISPATCH_METHOD, 0, 0, DISP_E_BADPARAMCOUNT},
            {1, IID_NULL, DISPATCH_METHOD, 1, 1, DISP_E_NONAMEDARGS},
            {1, IID_NULL, DISPATCH_METHOD, 1, 0, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        DISPPARAMS parameters = {&argument, &named, c.arguments, c.namedArguments};
        EXPECT_EQ(object->Invoke(c.id, c.iid, 0, c.flags, &parameters, nullptr, nullptr, nullptr), c.expected)
                << "id " << c.id << " flags " << c.flags;
    }
}

TEST_F(DispatchImplTest, AnswersItsInterfacesOnly) {
    void* found = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_ISupportErrorInfo, &found), S_OK);
    auto* support = static_cast<ISupportErrorInfo*>(found);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_OK);
    // Without this Release the object would outlive TearDown and the destroyed check there would
    // fail.
    support->Release();
    EXPECT_EQ(object->QueryInterface(IID_IClassFactory, &found), E_NOINTERFACE);
    // found still held the earlier pointer, so null here proves that the failed query cleared it.
    EXPECT_EQ(found, nullptr);
    UINT count = 9;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST(ErrorInfo, OnePerThreadAndTakenOnce) {
    ASSERT_EQ(Com::SetErrorText(u"File not found", u"Calvex"), S_OK);
    // Starting from "unset" makes the empty result prove that the thread ran and found no error of
    // its own.
    std::u16string otherThread = u"unset";
    std::thread([&otherThread] { otherThread = Com::TakeErrorDescription(); }).join();
    EXPECT_EQ(otherThread, u"");

    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR source = nullptr;
    info->GetSource(&source);
    EXPECT_EQ(Com::BStrToString(source), u"Calvex");
    SysFreeString(source);
    info->Release();
    // The first GetErrorInfo took the information away, so the second reports S_FALSE and sets
    // info to null.
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);

    Com::SetErrorText(u"stale");
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Com::TakeErrorDescription(), u"");
    // The first parameter is reserved and must be 0.
    EXPECT_EQ(SetErrorInfo(1, nullptr), E_INVALIDARG);
}

} // namespace
