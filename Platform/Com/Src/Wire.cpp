/*
 * Turns values into the bytes of one frame and back. A CWriter starts with a blank length field,
 * the version and the kind, appends values to one byte vector, and needs Finish at the end to fill
 * in the length. On the receiving side FrameLength checks the length field, and CReader walks the
 * payload through Take, the one place that advances position. Its failed flag is sticky, so
 * getters can be chained and checked once. Interface pointers pass through IReferences, which
 * trades them for an owner byte and an id. Each Put method and its Get counterpart must agree on
 * field order and width.
 */
#include "Wire.h"

#include "Com/Runtime.h"
#include "Com/SafeArray.h"

namespace Com::Wire {

namespace {

// Cannot clash with a real count: that many two-byte units would not fit in a frame whose length
// is itself 32 bits.
constexpr DWORD NullText = 0xFFFFFFFFu;

bool IsMarshalableScalar(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
    case VT_BSTR:
        return true;
    default:
        return false;
    }
}

} // namespace

CWriter::CWriter(BYTE kind) {
    // Holds the place of the length, which is not known until Finish.
    bytes.resize(LengthFieldSize);
    bytes.push_back(WireVersion);
    bytes.push_back(kind);
}

void CWriter::Put16(WORD value) {
    bytes.push_back(static_cast<BYTE>(value));
    bytes.push_back(static_cast<BYTE>(value >> 8));
}

void CWriter::Put32(DWORD value) {
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first whatever the machine's own order: 0x12345678 goes out as 78 56 34 12.
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

void CWriter::PutGuid(REFGUID guid) {
    Put32(guid.Data1);
    Put16(guid.Data2);
    Put16(guid.Data3);
    for (BYTE b : guid.Data4) {
        Put8(b);
    }
}

void CWriter::PutText(const OLECHAR* text, size_t length) {
    Put32(static_cast<DWORD>(length));
    for (size_t i = 0; i < length; ++i) {
        Put16(text[i]);
    }
}

void CWriter::PutBStr(BSTR text) {
    // Null and empty stay distinct on the wire: null is the marker alone, an empty BSTR is a count
    // of 0.
    if (text == nullptr) {
        Put32(NullText);
    } else {
        PutText(text, SysStringLen(text));
    }
}

bool CWriter::PutVariant(const VARIANT& value, IReferences* references) {
    VARTYPE vt = value.vt;
    // Compares the whole tag, so arrays of other element types and VT_BYREF values fall through to
    // the scalar check and are refused there.
    if (vt == (VT_ARRAY | VT_BSTR)) {
        SAFEARRAY* array = value.parray;
        if (array == nullptr || array->vt != VT_BSTR || array->cDims == 0 || array->cDims > MaxDimensions) {
            return false;
        }
        Put16(vt);
        Put16(array->cDims);
        // The elements are written as one flat run in storage order, so the count is the product
        // of all dimensions: 2 by 3 gives 6 texts. A dimension of 0 gives none.
        std::uint64_t count = 1;
        for (UINT d = 0; d < array->cDims; ++d) {
            Put32(array->rgsabound[d].cElements);
            Put32(static_cast<DWORD>(array->rgsabound[d].lLbound));
            count *= array->rgsabound[d].cElements;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            PutBStr(static_cast<BSTR*>(array->pvData)[i]);
        }
        return true;
    }
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if (value.punkVal == nullptr) {
            Put16(vt);
            Put8(RO_Null);
            return true;
        }
        if (references == nullptr) {
            return false;
        }
        IDispatch* object = nullptr;
        // Export takes an IDispatch, so even a VT_UNKNOWN object must answer that interface or the
        // value is refused. The tag written later is still the original vt.
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object)))) {
            return false;
        }
        BYTE owner = RO_Null;
        DWORD id = 0;
        bool exported = references->Export(object, owner, id);
        // Gives back the reference QueryInterface added, whether or not the export worked. Nothing
        // has been written yet, so a refusal leaves the frame as it was.
        object->Release();
        if (!exported) {
            return false;
        }
        Put16(vt);
        Put8(owner);
        Put32(id);
        return true;
    }
    if (!IsMarshalableScalar(vt)) {
        return false;
    }
    Put16(vt);
    switch (vt) {
    case VT_I2:
    case VT_BOOL:
        // VT_BOOL shares the 16-bit storage of iVal, so VARIANT_TRUE (-1) travels as FF FF.
        Put16(static_cast<WORD>(value.iVal));
        break;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
        Put32(static_cast<DWORD>(value.lVal));
        break;
    case VT_BSTR:
        PutBStr(value.bstrVal);
        break;
    default:
        break;
    }
    return true;
}

void CWriter::PutErrorInfo(IErrorInfo* info) {
    if (info == nullptr) {
        Put8(0);
        return;
    }
    // The three values start out null or zero, so a getter that fails without touching its output
    // still leaves something that can be written.
    GUID guid = GUID_NULL;
    BSTR source = nullptr;
    BSTR description = nullptr;
    info->GetGUID(&guid);
    info->GetSource(&source);
    info->GetDescription(&description);
    Put8(1);
    PutGuid(guid);
    PutBStr(source);
    PutBStr(description);
    SysFreeString(source);
    SysFreeString(description);
}

void CWriter::PutExcepInfo(const EXCEPINFO* info) {
    if (info == nullptr) {
        Put8(0);
        return;
    }
    Put8(1);
    Put16(info->wCode);
    Put32(static_cast<DWORD>(info->scode));
    PutBStr(info->bstrSource);
    PutBStr(info->bstrDescription);
    PutBStr(info->bstrHelpFile);
    Put32(info->dwHelpContext);
}

void CWriter::PutPayloadOf(const CWriter& other) {
    // Skips the other frame's length, version and kind, 6 bytes in all, so the other writer need
    // not have been finished.
    bytes.insert(bytes.end(), other.bytes.begin() + static_cast<std::ptrdiff_t>(HeaderSize), other.bytes.end());
}

const std::vector<BYTE>& CWriter::Finish() {
    // The length leaves out its own 4 bytes but counts version and kind: a frame without payload
    // is 6 bytes long and says 2. Calling this again after more Puts simply overwrites the field.
    DWORD length = static_cast<DWORD>(bytes.size() - LengthFieldSize);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<BYTE>(length >> (8 * i));
    }
    return bytes;
}

bool CReader::Take(size_t count, const BYTE*& at) {
    // position never passes size, so the subtraction cannot wrap, whereas position + count could.
    // With size 10 and position 8, asking for 4 fails because 4 > 2, and position stays at 8.
    if (failed || count > size - position) {
        failed = true;
        return false;
    }
    at = data + position;
    position += count;
    return true;
}

bool CReader::Get8(BYTE& value) {
    const BYTE* at = nullptr;
    if (!Take(1, at)) {
        return false;
    }
    value = at[0];
    return true;
}

bool CReader::Get16(WORD& value) {
    const BYTE* at = nullptr;
    if (!Take(2, at)) {
        return false;
    }
    value = static_cast<WORD>(at[0] | (at[1] << 8));
    return true;
}

bool CReader::Get32(DWORD& value) {
    const BYTE* at = nullptr;
    if (!Take(4, at)) {
        return false;
    }
    // Each byte is widened to DWORD before the shift; as a signed int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    value = DWORD(at[0]) | (DWORD(at[1]) << 8) | (DWORD(at[2]) << 16) | (DWORD(at[3]) << 24);
    return true;
}

bool CReader::GetInt(LONG& value) {
    DWORD raw = 0;
    if (!Get32(raw)) {
        return false;
    }
    value = static_cast<LONG>(raw);
    return true;
}

bool CReader::GetGuid(GUID& value) {
    if (!Get32(value.Data1) || !Get16(value.Data2) || !Get16(value.Data3)) {
        return false;
    }
    for (BYTE& b : value.Data4) {
        if (!Get8(b)) {
            return false;
        }
    }
    return true;
}

bool CReader::GetText(std::u16string& text, bool& isNull) {
    DWORD length = 0;
    if (!Get32(length)) {
        return false;
    }
    isNull = length == NullText;
    text.clear();
    // The null marker has to be handled before the bounds check below, which would reject it as a
    // huge count.
    if (isNull) {
        return true;
    }
    const BYTE* at = nullptr;
    // Checks the claimed count against the bytes left before resize allocates for it, and divides
    // rather than multiplies so nothing overflows. With 7 bytes left, 3 units pass and 4 fail.
    if (length > (size - position) / 2 || !Take(size_t(length) * 2, at)) {
        failed = true;
        return false;
    }
    text.resize(length);
    for (DWORD i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(at[2 * i] | (at[2 * i + 1] << 8));
    }
    return true;
}

bool CReader::GetBStr(BSTR& text) {
    std::u16string value;
    bool isNull = false;
    text = nullptr;
    if (!GetText(value, isNull)) {
        return false;
    }
    if (isNull) {
        return true;
    }
    text = AllocBStr(value);
    if (text == nullptr) {
        failed = true;
    }
    return text != nullptr;
}

bool CReader::GetBStrArray(VARIANT& value) {
    WORD dims = 0;
    if (!Get16(dims) || dims == 0 || dims > MaxDimensions) {
        failed = true;
        return false;
    }
    std::vector<SAFEARRAYBOUND> bounds(dims);
    std::uint64_t count = 1;
    for (SAFEARRAYBOUND& bound : bounds) {
        DWORD lower = 0;
        if (!Get32(bound.cElements) || !Get32(lower)) {
            return false;
        }
        bound.lLbound = static_cast<LONG>(lower);
        count *= bound.cElements;
        // Each element takes at least its 4-byte length on the wire.
        if (count > (size - position) / 4) {
            failed = true;
            return false;
        }
    }
    SAFEARRAY* array = SafeArrayCreate(VT_BSTR, dims, bounds.data());
    if (array == nullptr) {
        failed = true;
        return false;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!GetBStr(static_cast<BSTR*>(array->pvData)[i])) {
            // Frees the texts read so far along with the array; GetBStr has set the failing
            // element to null.
            SafeArrayDestroy(array);
            return false;
        }
    }
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = array;
    return true;
}

bool CReader::GetReference(VARIANT& value, WORD vt, IReferences* references) {
    BYTE owner = RO_Null;
    if (!Get8(owner)) {
        return false;
    }
    value.vt = vt;
    if (owner == RO_Null) {
        value.pdispVal = nullptr;
        return true;
    }
    DWORD id = 0;
    // The order matters: the id is read only for a known owner, and it is consumed before a
    // missing references is treated as a failure.
    if ((owner != RO_Sender && owner != RO_Receiver) || !Get32(id) || references == nullptr) {
        value.vt = VT_EMPTY;
        failed = true;
        return false;
    }
    IDispatch* object = references->Import(owner, id);
    if (object == nullptr) {
        value.vt = VT_EMPTY;
        failed = true;
        return false;
    }
    // An IDispatch is an IUnknown: the one pointer serves either type.
    value.pdispVal = object;
    return true;
}

bool CReader::GetVariant(VARIANT& value, IReferences* references) {
    VariantInit(&value);
    WORD vt = 0;
    if (!Get16(vt)) {
        return false;
    }
    if (vt == (VT_ARRAY | VT_BSTR)) {
        return GetBStrArray(value);
    }
    WORD small = 0;
    DWORD large = 0;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return GetReference(value, vt, references);
    case VT_I2:
    case VT_BOOL:
        if (!Get16(small)) {
            return false;
        }
        value.iVal = static_cast<std::int16_t>(small);
        break;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
    case VT_ERROR:
        if (!Get32(large)) {
            return false;
        }
        value.lVal = static_cast<LONG>(large);
        break;
    case VT_BSTR:
        // Writes the pointer while vt is still VT_EMPTY. The tag is set after the switch, so a
        // failed read leaves a VARIANT that owns nothing.
        if (!GetBStr(value.bstrVal)) {
            return false;
        }
        break;
    default:
        failed = true;
        return false;
    }
    value.vt = vt;
    return true;
}

bool CReader::GetErrorInfo() {
    BYTE present = 0;
    if (!Get8(present)) {
        return false;
    }
    if (present == 0) {
        ::SetErrorInfo(0, nullptr);
        return true;
    }
    GUID guid = GUID_NULL;
    std::u16string source;
    std::u16string description;
    bool isNull = false;
    // All fields are read before the thread's error information is touched, so a truncated message
    // does not replace it. A null text arrives as an empty string.
    if (!GetGuid(guid) || !GetText(source, isNull) || !GetText(description, isNull)) {
        return false;
    }
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) {
        // The fields are already consumed, so the reader stands at the right place for what
        // follows and the read counts as successful.
        return true;
    }
    create->SetGUID(guid);
    create->SetSource(source.data());
    create->SetDescription(description.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        ::SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
    return true;
}

bool CReader::GetExcepInfo(EXCEPINFO* info) {
    BYTE present = 0;
    if (!Get8(present)) {
        return false;
    }
    if (present == 0) {
        return true;
    }
    // Collects into a local so that info is not left half filled when a later field fails.
    EXCEPINFO read{};
    DWORD scode = 0;
    bool ok = Get16(read.wCode) && Get32(scode) && GetBStr(read.bstrSource) && GetBStr(read.bstrDescription) &&
              GetBStr(read.bstrHelpFile) && Get32(read.dwHelpContext);
    read.scode = static_cast<SCODE>(scode);
    if (ok && info != nullptr) {
        *info = read;
    } else {
        // Reached on a failed read or when the caller passed no info; the BSTRs read so far have
        // no other owner.
        ClearExcepInfo(read);
    }
    return ok;
}

bool FrameLength(const BYTE* header, size_t& payloadLength) {
    DWORD length = DWORD(header[0]) | (DWORD(header[1]) << 8) | (DWORD(header[2]) << 16) | (DWORD(header[3]) << 24);
    // The length must at least cover version and kind, which are then taken off: 2 gives an empty
    // payload, 10 gives 8 bytes.
    if (length < 2 || length > MaxMessageSize) {
        return false;
    }
    payloadLength = length - 2;
    return true;
}

} // namespace Com::Wire
