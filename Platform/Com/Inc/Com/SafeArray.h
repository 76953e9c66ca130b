// SAFEARRAY: an array of one or more dimensions with its element type and
// bounds. Dimension n (1-based) has the bound rgsabound[n-1] and takes the
// index indexes[n-1]; the first dimension varies fastest in memory. An array
// owns its BSTR, VARIANT and interface elements.
#pragma once

#include <vector>

#include "Com/Variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    WORD cDims;
    WORD fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    VARTYPE vt;
    // One bound per dimension, in the order the dimensions were given.
    SAFEARRAYBOUND rgsabound[1];
};

// A new array of the element type (VT_BSTR, VT_VARIANT, VT_I2, VT_I4, VT_INT,
// VT_UI4, VT_UINT, VT_BOOL, VT_ERROR, VT_UNKNOWN, VT_DISPATCH) with zeroed
// elements; null for another type, no dimensions or too many elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
// A one-dimensional array of count elements from lowerBound.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the array and what its elements own; null gives E_INVALIDARG.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
// Bounds of dimension dim (1 = the first). DISP_E_BADINDEX for a dim out of range.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
// The element type; E_INVALIDARG for null.
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// Copies an element out (a new BSTR, an added reference, a copied VARIANT).
// indexes holds one index per dimension; DISP_E_BADINDEX when one is outside
// its bounds.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indexes, void* value);
// Copies a value in, freeing the element's old value. For VT_BSTR value is the
// BSTR itself (copied); for VT_UNKNOWN/VT_DISPATCH the interface pointer
// (added reference); otherwise a pointer to the value.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indexes, void* value);
// A deep copy; E_INVALIDARG for null.
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);

namespace Com {

// A new one-dimensional VT_BSTR array, lower bound 0, with the texts.
SAFEARRAY* MakeBStrArray(const std::u16string* texts, size_t count);
// The texts of a one-dimensional VT_BSTR array in index order; false when
// the array is not of that kind.
bool ReadBStrArray(SAFEARRAY* array, std::vector<std::u16string>& texts);

} // namespace Com
