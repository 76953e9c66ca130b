// The messages between a client's proxy and a local server, over a stream
// socket. Every message is a frame:
//
//   u32 length   bytes that follow this field (at least 2, at most MaxMessageSize)
//   u8  version  WireVersion
//   u8  kind     TMessageKind
//   ...          the payload of the kind
//
// All numbers are little-endian. A text is u32 count of UTF-16 units
// (0xFFFFFFFF for a null BSTR) followed by the units. A VARIANT is u16 vt and
// its value: nothing for VT_EMPTY/VT_NULL; i16 for VT_I2/VT_BOOL; 32 bits for
// VT_I4/VT_INT/VT_UI4/VT_UINT/VT_ERROR; a text for VT_BSTR; for
// VT_ARRAY|VT_BSTR u16 dimensions (1-64), per dimension u32 count and i32
// lower bound, then the texts with the first dimension varying fastest; for
// VT_DISPATCH/VT_UNKNOWN a reference: u8 owner (TReferenceOwner) and, unless
// null, the u32 id of the object in its owner's table of this connection.
//
// Either side may hand the other references to its objects; the objects stay
// in their owner's process, and calls on them travel back over the same
// connection. So both sides send requests, and a side that waits for its
// reply serves the requests that come first (calls back into it).
//
// Requests and their replies (the reply kind is the request kind | 0x80):
//   CreateInstance  guid clsid                 -> i32 hr, error information
//   GetIDsOfNames   u32 lcid, u32 n, n texts   -> i32 hr, u32 n, n i32 ids
//   Invoke          i32 dispid, u32 lcid, u16 flags, u32 n, n VARIANTs (last
//                   argument first), u32 named, named i32 ids, u8 wantResult
//                                              -> i32 hr, u8 hasResult, [VARIANT],
//                                                 u32 argumentError, exception,
//                                                 error information
//   Release                                    -> i32 hr
// These three reach the object created on the connection. Their "Of" forms
// start with the u32 id of the receiver's object they reach, then the same
// payload, and the same reply as the plain form; ReleaseOf drops one
// reference and has no reply; QueryInterfaceOf (u32 id, guid iid -> i32 hr)
// asks whether the object answers iid.
// A request that cannot be read gets Error (i32 hr, text description);
// a frame that is too long or of another version also closes the connection.
// Error information: u8 present, then guid, text source, text description.
// Exception: u8 present, then u16 wCode, i32 scode, texts source, description,
// help file, u32 help context.
#pragma once

#include <string>
#include <vector>

#include "Com/Dispatch.h"
#include "Com/ErrorInfo.h"

namespace Com::Wire {

constexpr BYTE WireVersion = 2;
constexpr size_t LengthFieldSize = 4;
constexpr size_t HeaderSize = 6;
constexpr UINT MaxNames = 256;
constexpr UINT MaxArguments = 256;
constexpr UINT MaxDimensions = 64;

enum TMessageKind : BYTE {
    MK_CreateInstance = 1,
    MK_GetIDsOfNames = 2,
    MK_Invoke = 3,
    MK_Release = 4,
    MK_GetIDsOfNamesOf = 5,
    MK_InvokeOf = 6,
    MK_ReleaseOf = 7,
    MK_QueryInterfaceOf = 8,
    MK_Reply = 0x80,
    MK_Error = 0xFF,
};

// Whose table a reference's id is in.
enum TReferenceOwner : BYTE {
    RO_Null = 0,
    RO_Sender = 1,   // an object of the side that sends the message
    RO_Receiver = 2, // an object of the side that reads it, handed back
};

// The id of the object a connection was opened to create.
constexpr DWORD CreatedObjectId = 1;

// Turns interface pointers into references and back, for one connection.
class IReferences {
public:
    // The reference the other side gets for object; false when it cannot be
    // given.
    virtual bool Export(IDispatch* object, BYTE& owner, DWORD& id) = 0;
    // A new reference for what the other side sent, or null when the id is
    // not one this connection holds.
    virtual IDispatch* Import(BYTE owner, DWORD id) = 0;

protected:
    ~IReferences() = default;
};

// Builds one frame.
class CWriter {
public:
    explicit CWriter(BYTE kind);

    void Put8(BYTE value) { bytes.push_back(value); }
    void Put16(WORD value);
    void Put32(DWORD value);
    void PutGuid(REFGUID guid);
    void PutText(const OLECHAR* text, size_t length);
    void PutText(const std::u16string& text) { PutText(text.data(), text.size()); }
    void PutBStr(BSTR text);
    // False (and nothing written) for a value this protocol cannot carry;
    // a non-null interface pointer needs references.
    bool PutVariant(const VARIANT& value, IReferences* references = nullptr);
    void PutErrorInfo(IErrorInfo* info);
    void PutExcepInfo(const EXCEPINFO* info);
    // The payload of another writer's frame.
    void PutPayloadOf(const CWriter& other);

    // The frame with its length filled in.
    const std::vector<BYTE>& Finish();

private:
    std::vector<BYTE> bytes;
};

// Reads the payload of one frame. Every getter checks the remaining length;
// after the first failure all getters fail.
class CReader {
public:
    CReader(const BYTE* data, size_t size) : data(data), size(size) {}

    bool Get8(BYTE& value);
    bool Get16(WORD& value);
    bool Get32(DWORD& value);
    bool GetInt(LONG& value);
    bool GetGuid(GUID& value);
    bool GetText(std::u16string& text, bool& isNull);
    // A new BSTR (null for a null text).
    bool GetBStr(BSTR& text);
    // Fills an initialised VARIANT; on failure it stays VT_EMPTY. A non-null
    // reference needs references.
    bool GetVariant(VARIANT& value, IReferences* references = nullptr);
    // Makes the read error information the thread's own (or clears it).
    bool GetErrorInfo();
    // Fills info when not null; the texts are new BSTRs.
    bool GetExcepInfo(EXCEPINFO* info);

    bool Failed() const { return failed; }
    bool AtEnd() const { return !failed && position == size; }

private:
    bool Take(size_t count, const BYTE*& at);
    bool GetBStrArray(VARIANT& value);
    bool GetReference(VARIANT& value, WORD vt, IReferences* references);

    const BYTE* data;
    size_t size;
    size_t position = 0;
    bool failed = false;
};

// The frame's payload length from its first LengthFieldSize bytes, or false when
// the length is out of range.
bool FrameLength(const BYTE* header, size_t& payloadLength);

} // namespace Com::Wire
