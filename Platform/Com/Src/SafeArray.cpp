/*
 * Creates, reads, copies and frees arrays of one element type with one or more dimensions, held in
 * a header block and a zero-filled data block. The type kept in vt decides how an element is
 * sized, cleared and copied. Get, put and copy find an element's address and pass through
 * StoreElement, which duplicates texts and variants and adds references to objects, so array and
 * caller own their values separately. A zeroed element counts as empty, which lets
 * SafeArrayDestroy clean up a partly filled array.
 */
#include "Com/SafeArray.h"

#include <cstdlib>
#include <cstring>

#include "Com/Unknown.h"

namespace {

// These bits are recorded in fFeatures at creation; the functions here decide by vt and do not
// read them back.
constexpr WORD FADF_HAVEVARTYPE = 0x80;
constexpr WORD FADF_BSTR = 0x100;
constexpr WORD FADF_UNKNOWN = 0x200;
constexpr WORD FADF_DISPATCH = 0x400;
constexpr WORD FADF_VARIANT = 0x800;

// Arrays larger than this are refused rather than attempted.
constexpr std::uint64_t MaxDataBytes = 256u * 1024 * 1024;
constexpr UINT MaxDimensions = 64;

ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
        return 4;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

WORD FeaturesOf(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

std::uint64_t ElementCount(const SAFEARRAY* array) {
    std::uint64_t count = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        // One empty dimension makes the count 0, so loops over the elements do nothing. The
        // product cannot overflow, because SafeArrayCreate limited it.
        count *= array->rgsabound[d].cElements;
    }
    return count;
}

// The element's position in the data, or false when an index is outside its bounds.
bool ElementOffset(const SAFEARRAY* array, const LONG* indexes, std::uint64_t& offset) {
    offset = 0;
    std::uint64_t stride = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& bound = array->rgsabound[d];
        // Computed in 64 bits, since subtracting a negative lower bound can exceed a LONG, as in
        // 2147483647 - (-1).
        std::int64_t relative = std::int64_t(indexes[d]) - bound.lLbound;
        if (relative < 0 || relative >= std::int64_t(bound.cElements)) {
            return false;
        }
        // The first dimension varies fastest. With 3 elements from 0 and 4 elements from 1, the
        // indexes {2, 3} give 2 * 1 + 2 * 3 = 8.
        offset += std::uint64_t(relative) * stride;
        stride *= bound.cElements;
    }
    return true;
}

void* ElementAddress(SAFEARRAY* array, std::uint64_t index) {
    return static_cast<char*>(array->pvData) + index * array->cbElements;
}

void ClearElement(SAFEARRAY* array, void* element) {
    switch (array->vt) {
    case VT_BSTR: {
        BSTR& text = *static_cast<BSTR*>(element);
        SysFreeString(text);
        // Nulled so that the element counts as empty: if the StoreElement after it fails,
        // SafeArrayDestroy must not free the text again.
        text = nullptr;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown*& object = *static_cast<IUnknown**>(element);
        if (object != nullptr) {
            object->Release();
        }
        object = nullptr;
        break;
    }
    case VT_VARIANT:
        VariantClear(static_cast<VARIANT*>(element));
        break;
    default:
        break;
    }
}

// Whether the elements of the array are pointers (texts or objects), which
// SafeArrayPutElement takes by value rather than by address.
bool HoldsPointers(const SAFEARRAY* array) {
    return array->vt == VT_BSTR || array->vt == VT_UNKNOWN || array->vt == VT_DISPATCH;
}

// An element in the form SafeArrayPutElement takes.
void* AsPutValue(const SAFEARRAY* array, void* element) {
    // For a text or object the stored pointer itself is the value; for a number or a VARIANT it is
    // the element's address.
    return HoldsPointers(array) ? *static_cast<void**>(element) : element;
}

// Copies value (in the form SafeArrayPutElement takes) into an element that holds nothing.
HRESULT StoreElement(SAFEARRAY* array, void* element, void* value) {
    switch (array->vt) {
    case VT_BSTR: {
        BSTR source = static_cast<BSTR>(value);
        BSTR copy = nullptr;
        if (source != nullptr) {
            // Copied by length, so characters after an embedded null survive.
            copy = SysAllocStringLen(source, SysStringLen(source));
            if (copy == nullptr) {
                return E_OUTOFMEMORY;
            }
        }
        *static_cast<BSTR*>(element) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* object = static_cast<IUnknown*>(value);
        if (object != nullptr) {
            object->AddRef();
        }
        *static_cast<IUnknown**>(element) = object;
        return S_OK;
    }
    case VT_VARIANT:
        // VariantCopy clears its destination first, so that must be a valid variant before the
        // call; SafeArrayGetElement passes caller memory whose contents are unknown.
        VariantInit(static_cast<VARIANT*>(element));
        return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
    default:
        std::memcpy(element, value, array->cbElements);
        return S_OK;
    }
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    ULONG size = ElementSize(vt);
    if (size == 0 || dims == 0 || dims > MaxDimensions || bounds == nullptr) {
        return nullptr;
    }
    std::uint64_t count = 1;
    for (UINT d = 0; d < dims; ++d) {
        count *= bounds[d].cElements;
        // Checked after each dimension, which also rules out overflow: count * size is at most
        // 2^28 before the next factor below 2^32, so the product stays under 2^60. For VT_I4 the
        // limit is 67108864 elements.
        if (count * size > MaxDataBytes) {
            return nullptr;
        }
    }
    // SAFEARRAY already has room for one bound, so only dims - 1 more are added.
    size_t headerSize = sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    SAFEARRAY* array = static_cast<SAFEARRAY*>(std::calloc(1, headerSize));
    if (array == nullptr) {
        return nullptr;
    }
    // Zero-filled so that pointers start as null and variants as empty, which ClearElement
    // accepts. An array without elements still gets a block, because calloc may return null for a
    // zero size and that would look like a failure.
    array->pvData = std::calloc(count == 0 ? 1 : count, size);
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->cDims = static_cast<WORD>(dims);
    array->fFeatures = FeaturesOf(vt);
    array->cbElements = size;
    array->vt = vt;
    for (UINT d = 0; d < dims; ++d) {
        array->rgsabound[d] = bounds[d];
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    SAFEARRAYBOUND bound = {count, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    std::uint64_t count = ElementCount(array);
    for (std::uint64_t i = 0; i < count; ++i) {
        ClearElement(array, ElementAddress(array, i));
    }
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array == nullptr ? 0 : array->cDims; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *bound = array->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // Three elements from 1 give an upper bound of 3; an empty dimension gives one less than its
    // lower bound, such as -1 for a lower bound of 0.
    const SAFEARRAYBOUND& b = array->rgsabound[dim - 1];
    *bound = static_cast<LONG>(std::int64_t(b.lLbound) + std::int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (array == nullptr || vt == nullptr) {
        return E_INVALIDARG;
    }
    *vt = array->vt;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indexes, void* value) {
    if (array == nullptr || indexes == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    // value is overwritten without being cleared, so whatever the caller kept there must be
    // released beforehand. The caller then owns the copy.
    std::uint64_t index = 0;
    if (!ElementOffset(array, indexes, index)) {
        return DISP_E_BADINDEX;
    }
    // The caller's value receives a copy, made as a put into an empty element would make it.
    return StoreElement(array, value, AsPutValue(array, ElementAddress(array, index)));
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indexes, void* value) {
    if (array == nullptr || indexes == nullptr) {
        return E_INVALIDARG;
    }
    // For texts and objects null is a value, and storing it empties the element; for the other
    // types value is an address to read from.
    if (value == nullptr && !HoldsPointers(array)) {
        return E_INVALIDARG;
    }
    std::uint64_t index = 0;
    if (!ElementOffset(array, indexes, index)) {
        return DISP_E_BADINDEX;
    }
    void* element = ElementAddress(array, index);
    // StoreElement does not free what it overwrites. Clearing waits until the indexes have passed,
    // so a bad index leaves the array as it was.
    ClearElement(array, element);
    return StoreElement(array, element, value);
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (source == nullptr || copy == nullptr) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    SAFEARRAY* result = SafeArrayCreate(source->vt, source->cDims, source->rgsabound);
    if (result == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::uint64_t count = ElementCount(source);
    for (std::uint64_t i = 0; i < count; ++i) {
        HRESULT hr = StoreElement(result, ElementAddress(result, i), AsPutValue(source, ElementAddress(source, i)));
        if (FAILED(hr)) {
            // Elements not yet reached are still zero, so this frees only the copies made so far.
            SafeArrayDestroy(result);
            return hr;
        }
    }
    *copy = result;
    return S_OK;
}

namespace Com {

SAFEARRAY* MakeBStrArray(const std::u16string* texts, size_t count) {
    // A ULONG holds 32 bits: without this check a count of 4294967297 would be cut to 1 and the
    // loop would write past the block.
    if (count > 0xFFFFFFFFu) {
        return nullptr;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
    if (array == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        BSTR text = AllocBStr(texts[i]);
        if (text == nullptr) {
            SafeArrayDestroy(array);
            return nullptr;
        }
        // The array takes over the new text itself; SafeArrayPutElement would make a second copy
        // and leave this one to be freed.
        static_cast<BSTR*>(array->pvData)[i] = text;
    }
    return array;
}

bool ReadBStrArray(SAFEARRAY* array, std::vector<std::u16string>& texts) {
    if (array == nullptr || array->vt != VT_BSTR || array->cDims != 1) {
        return false;
    }
    // Reached only for a fitting array, so a refused one leaves texts as it was. The lower bound
    // is ignored: the first element becomes texts[0].
    texts.clear();
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
        texts.push_back(BStrToString(static_cast<BSTR*>(array->pvData)[i]));
    }
    return true;
}

} // namespace Com
