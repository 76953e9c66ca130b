// Error information: the description and source a failing COM call leaves for
// its caller, one object per thread.
#pragma once

#include <string>

#include "Com/Unknown.h"
#include "Com/BStr.h"

constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
constexpr IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// Read side. Each getter hands out a new BSTR (or the GUID).
class IErrorInfo : public IUnknown {
public:
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

// Write side of the object CreateErrorInfo makes; texts are copied.
class ICreateErrorInfo : public IUnknown {
public:
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

// An object says which of its interfaces leave error information.
class ISupportErrorInfo : public IUnknown {
public:
    // S_OK when calls through iid set error information, S_FALSE otherwise.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// Makes info (may be null) the calling thread's error information, replacing
// and releasing the one before. reserved must be 0 (E_INVALIDARG otherwise).
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the thread's error information to the caller (one reference) and
// clears it; S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);
// A new, empty error-information object.
HRESULT CreateErrorInfo(ICreateErrorInfo** info);

namespace Com {

// Sets the thread's error information to description and source (either may
// be empty). Returns what SetErrorInfo returns.
HRESULT SetErrorText(const std::u16string& description, const std::u16string& source = {});

// Takes the thread's error information (clearing it) and returns its
// description, empty when there is none.
std::u16string TakeErrorDescription();

} // namespace Com
