// The automation objects of the office layer: an object answers its members
// by name (without regard to case) from a table of getters, setters and
// methods that its class fills, answers the interface ids it was given as
// IDispatch, and sends events to the sinks of its connection points. Tests
// script the office programs through these same members.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Com/ComPtr.h"
#include "Com/ConnectionPoint.h"
#include "Com/Dispatch.h"
#include "Com/Variant.h"

namespace Office {

// Answered by every object of this layer with the object itself (no
// reference is added): code in the same process reaches the C++ object.
constexpr IID IID_COfficeObject = {0x6B1F3C52, 0x77A0, 0x4E0B, {0x9F, 0x31, 0x2C, 0x4D, 0x8E, 0x10, 0x55, 0xA1}};

// Arguments first to last; an argument left out by the caller is
// VT_ERROR with DISP_E_PARAMNOTFOUND.
using CArguments = std::vector<const VARIANT*>;
using CGetter = std::function<HRESULT(VARIANT* result)>;
using CSetter = std::function<HRESULT(const VARIANT& value)>;
using CMethod = std::function<HRESULT(const CArguments& arguments, VARIANT* result)>;

class COfficeObject : public IDispatch, public IConnectionPointContainer {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // Members a test or a host adds; a second definition of a name replaces the first.
    void AddProperty(const std::u16string& name, CGetter getter, CSetter setter = {});
    void AddMethod(const std::u16string& name, CMethod method);
    // A property that reads and writes the boolean field, which must live as long as the object.
    void AddFlag(const std::u16string& name, bool& field);
    void AddInterface(const IID& iid);
    void AddEventInterface(const IID& iid);
    // Calls the sinks of the event interface with the arguments (first to last).
    void FireEvent(const IID& iid, DISPID event, const std::vector<VARIANT>& arguments);

    // The file a print of this object prints; empty for an object that is no document.
    virtual std::u16string PrintFileName() const { return {}; }

    // The object of this layer behind an interface pointer, or null.
    static COfficeObject* From(IUnknown* object);

protected:
    COfficeObject() = default;
    virtual ~COfficeObject();
    COfficeObject(const COfficeObject&) = delete;
    COfficeObject& operator=(const COfficeObject&) = delete;

private:
    struct CMember {
        std::u16string name;
        CGetter getter;
        CSetter setter;
        CMethod method;
    };
    CMember& Member(const std::u16string& name);

    std::vector<CMember> members; // dispatch id = index + 1
    std::vector<IID> interfaces;
    std::vector<std::unique_ptr<Com::CConnectionPoint>> points;
    LONG references = 0;
};

// A new object of a class of this layer with one reference.
template <class T, class... A>
Com::CComPtr<T> Make(A&&... arguments) {
    return Com::CComPtr<T>(new T(std::forward<A>(arguments)...));
}

// Reading arguments and writing results.
bool IsMissing(const VARIANT* value);
std::u16string TextOf(const VARIANT* value);
LONG LongOf(const VARIANT* value, LONG fallback = 0);
bool BoolOf(const VARIANT* value, bool fallback = false);
IDispatch* DispatchOf(const VARIANT* value);
HRESULT ReturnObject(VARIANT* result, IDispatch* object);
HRESULT ReturnText(VARIANT* result, const std::u16string& text);
HRESULT ReturnLong(VARIANT* result, LONG value);
HRESULT ReturnBool(VARIANT* result, bool value);
// Sets the thread's error information to the text and returns the code.
HRESULT Fail(HRESULT code, const std::u16string& text);

} // namespace Office
