/*
 * Pins down the automation values: texts that carry their length, variants that own what they
 * hold, and arrays with their own index bounds. The tests build a value, read it back and then
 * check ownership, either through the reference count of a stack object or by comparing the
 * pointers of original and copy. Expected failures are checked by their exact result code.
 */
#include <gtest/gtest.h>

#include "Com/SafeArray.h"
#include "Com/Unknown.h"

namespace {

// Counts its references, so that a test sees every AddRef and Release.
class CCountedObject final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    // Does not delete at zero, so the object can stand on the stack and be inspected after the
    // last release.
    ULONG Release() override { return --references; }
    ULONG references = 1;
};

TEST(BStr, KeepsLengthAndEmbeddedZeros) {
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR value = SysAllocStringLen(text, 3);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(SysStringLen(value), 3u);
    // Three UTF-16 units of two bytes make 6; the terminator checked below lies outside the
    // counted length.
    EXPECT_EQ(SysStringByteLen(value), 6u);
    EXPECT_EQ(value[3], 0);
    EXPECT_EQ(Com::BStrToString(value), std::u16string(text, 3));
    SysFreeString(value);

    // A null BSTR counts as an empty text: its length is 0 and freeing it does nothing.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    BSTR hello = SysAllocString(u"hello");
    EXPECT_EQ(SysStringLen(hello), 5u);
    SysFreeString(hello);
}

TEST(Variant, CopyIsDeepAndClearReleases) {
    CCountedObject object;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = &object;
    // A variant owns one reference to its object, so it is added by hand: 1 to 2. The copy makes
    // it 3, and the two clears bring it back to 1.
    object.AddRef();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(object.references, 3u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(object.references, 1u);

    Com::CVariant text;
    VARIANT made = Com::MakeVariantBStr(u"path");
    ASSERT_EQ(VariantCopy(&text, &made), S_OK);
    EXPECT_NE(text.bstrVal, made.bstrVal);
    EXPECT_EQ(Com::BStrToString(text.bstrVal), u"path");
    // made is a plain VARIANT without a destructor, so its text has to be freed by hand.
    VariantClear(&made);

    VARIANT unknownType;
    VariantInit(&unknownType);
    unknownType.vt = 0x0FFE;
    EXPECT_EQ(VariantClear(&unknownType), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantCopy(&copy, &unknownType), DISP_E_BADVARTYPE);

    // Automation passes an omitted optional argument as an error value with this code.
    VARIANT missing = Com::MakeVariantMissing();
    EXPECT_EQ(missing.vt, VT_ERROR);
    EXPECT_EQ(missing.scode, DISP_E_PARAMNOTFOUND);
}

TEST(SafeArray, VectorOfTextsWithBounds) {
    const std::u16string names[] = {u"/a.pdf", u"/b c.pdf"};
    SAFEARRAY* array = Com::MakeBStrArray(names, 2);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    // Neither start value equals its expected bound, so the checks prove that both were written.
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 1);
    // Dimensions are counted from 1, and this array has just one.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);

    LONG index = 1;
    BSTR element = nullptr;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &element), S_OK);
    EXPECT_EQ(Com::BStrToString(element), u"/b c.pdf");
    // SafeArrayGetElement hands out a copy of a text, which the caller frees.
    SysFreeString(element);
    index = 2;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &element), DISP_E_BADINDEX);

    // Putting replaces (and frees) the old text; the array owns a copy.
    BSTR replacement = SysAllocString(u"/c.pdf");
    index = 0;
    EXPECT_EQ(SafeArrayPutElement(array, &index, replacement), S_OK);
    // Freed before the array is read back, so a merely shared pointer would not go unnoticed.
    SysFreeString(replacement);
    std::vector<std::u16string> read;
    ASSERT_TRUE(Com::ReadBStrArray(array, read));
    EXPECT_EQ(read, (std::vector<std::u16string>{u"/c.pdf", u"/b c.pdf"}));
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, TwoDimensionsWithLowerBounds) {
    // Each pair is element count, then lower bound: rows run from 1 to 2 and columns from -1 to 1.
    SAFEARRAYBOUND bounds[] = {{2, 1}, {3, -1}};
    SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 2u);
    LONG bound = 0;
    SafeArrayGetUBound(array, 2, &bound);
    EXPECT_EQ(bound, 1);
    for (LONG row = 1; row <= 2; ++row) {
        for (LONG column = -1; column <= 1; ++column) {
            LONG indexes[] = {row, column};
            LONG value = row * 10 + column;
            ASSERT_EQ(SafeArrayPutElement(array, indexes, &value), S_OK);
        }
    }
    // Row 2, column 0 was stored as 2 * 10 + 0 = 20. Its flat position is (2 - 1) + (0 + 1) * 2 =
    // 3.
    LONG indexes[] = {2, 0};
    LONG value = 0;
    ASSERT_EQ(SafeArrayGetElement(array, indexes, &value), S_OK);
    EXPECT_EQ(value, 20);
    // The first dimension varies fastest: (1,-1) (2,-1) (1,0) (2,0) ...
    EXPECT_EQ(static_cast<LONG*>(array->pvData)[3], 20);
    LONG outside[] = {3, 0};
    EXPECT_EQ(SafeArrayGetElement(array, outside, &value), DISP_E_BADINDEX);

    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_I4;
    // holder takes over the array, so clearing it at the end destroys the array and no
    // SafeArrayDestroy follows.
    holder.parray = array;
    Com::CVariant copy(holder);
    ASSERT_NE(copy.parray, array);
    ASSERT_EQ(SafeArrayGetElement(copy.parray, indexes, &value), S_OK);
    EXPECT_EQ(value, 20);
    VariantClear(&holder);
}

TEST(SafeArray, RefusesWhatItCannotHold) {
    // 0x10000 * 0x10000 is 2^32 elements, a count that would wrap to 0 in 32 bits; creation must
    // fail instead of returning a tiny array.
    SAFEARRAYBOUND huge[] = {{0x10000, 0}, {0x10000, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(0x0FFE, 1, huge), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_BSTR, 0, huge), nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), E_INVALIDARG);
}

} // namespace
