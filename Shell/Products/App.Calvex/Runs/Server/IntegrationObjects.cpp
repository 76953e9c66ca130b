/*
 * Offers two COM automation objects whose calls become requests to this program. A call arrives in
 * InvokeMember, which converts the VARIANT arguments and runs the matching method. That method
 * checks them, fills a request and hands it to the store, so SetRequestStore must have been called
 * before. Conversions to a named target are queued together with the caller's deferred reply,
 * while other requests are placed in the store's run or creation request. When a client releases
 * an object for good, the current wait loop, if there is one, is told to stop.
 */
#include "Runs/Server/IntegrationObjects.h"

#include <string>
#include <vector>

#include "Base/Atl/ComErrorSupport.h"
#include "Com/DispatchImpl.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"

using OxObj::CUnicodeString;

// The two class identifiers appear again as text in the registration script below. Both places
// must change together, or the registered class would not be the one this code names.
const CLSID CLSID_CalvexIntegration = {0xCB102396, 0x1553, 0x44aa, {0x8F, 0x59, 0x47, 0x46, 0xB1, 0x1B, 0xFA, 0x63}};
const CLSID CLSID_PrinterIntegration = {0x824B13E0, 0xD37C, 0x4d72, {0x8B, 0xA2, 0x50, 0xAD, 0x06, 0xB0, 0x42, 0x93}};
const IID IID_ICalvexIntegration = {0x869DBFEC, 0xB087, 0x43A5, {0x88, 0x46, 0x07, 0x98, 0x85, 0x80, 0x65, 0x32}};
const IID IID_IPrinterIntegration = {0x994E6126, 0xDF1A, 0x4B13, {0xAA, 0x0D, 0xA1, 0xA7, 0xEC, 0x47, 0x56, 0xFB}};
const GUID LIBID_ZentuCalvex3Object = {0x403E1D71, 0xC5A2, 0x4149, {0x8C, 0x84, 0x09, 0x08, 0xE5, 0xDB, 0x49, 0xDF}};

// A registrar script in which ForceRemove deletes a key with its contents before writing it anew,
// so no old values stay behind. CLSID is marked NoRemove because that key is shared by the COM
// classes of the whole system and must survive unregistration. The versioned and the plain program
// names lead to the same class. %MODULE% is a placeholder for the program's path, and COM starts
// that program with -Automation when a client asks for one of the classes.
const char16_t* const ServerRegistrationScript = uR"(HKCR
{
    ForceRemove PDFCalvex3.CalvexIntegration.1 = s 'CalvexIntegration Class'
    {
        CLSID = s '{CB102396-1553-44aa-8F59-4746B11BFA63}'
    }
    ForceRemove PDFCalvex3.CalvexIntegration = s 'CalvexIntegration Class'
    {
        CLSID = s '{CB102396-1553-44aa-8F59-4746B11BFA63}'
        CurVer = s 'PDFCalvex3.CalvexIntegration.1'
    }
    ForceRemove PDFCalvex3.PrinterIntegration.1 = s 'PrinterIntegration Class'
    {
        CLSID = s '{824B13E0-D37C-4d72-8BA2-50AD06B04293}'
    }
    ForceRemove PDFCalvex3.PrinterIntegration = s 'PrinterIntegration Class'
    {
        CLSID = s '{824B13E0-D37C-4d72-8BA2-50AD06B04293}'
        CurVer = s 'PDFCalvex3.PrinterIntegration.1'
    }
    NoRemove CLSID
    {
        ForceRemove {CB102396-1553-44aa-8F59-4746B11BFA63} = s 'CalvexIntegration Class'
        {
            ProgID = s 'PDFCalvex3.CalvexIntegration.1'
            VersionIndependentProgID = s 'PDFCalvex3.CalvexIntegration'
            ForceRemove Programmable
            LocalServer32 = s '%MODULE% -Automation'
            val ThreadingModel = s 'Apartment'
        }
        ForceRemove {824B13E0-D37C-4d72-8BA2-50AD06B04293} = s 'PrinterIntegration Class'
        {
            ProgID = s 'PDFCalvex3.PrinterIntegration.1'
            VersionIndependentProgID = s 'PDFCalvex3.PrinterIntegration'
            ForceRemove Programmable
            LocalServer32 = s '%MODULE% -Automation'
            val ThreadingModel = s 'Apartment'
        }
    }
}
)";

namespace {

// Not owned: SetRequestStore keeps just the pointer, so the store must stay alive while calls can
// arrive. With null set, a method that needs the store ends in an internal error.
IRequestStore* requestStore = nullptr;
// The one wait loop that exists, entered by its constructor and taken out by its destructor; null
// while there is none.
CWaitCommandMessageLoop* currentLoop = nullptr;

IRequestStore& Store() {
    if (requestStore == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *requestStore;
}

// Ends the wait loop when one runs; the automation server serves until it
// is idle instead, so that a release does not end it for the other clients.
void StopWaitLoop() {
    if (CWaitCommandMessageLoop* loop = CWaitCommandMessageLoop::GetCurrent()) {
        loop->Stop();
    }
}

// The names of a VARIANT holding a one-dimensional array of texts; any other
// value is an internal error.
OxObj::CArray<CUnicodeString> ReadNames(const VARIANT* argument) {
    const VARIANT& names = Com::CDispatchImpl::Value(argument);
    // The type must match exactly, so a single text or an array of VARIANTs is refused as well.
    // The null test comes before SafeArrayGetDim, which is given the array itself.
    if (names.vt != (VT_ARRAY | VT_BSTR) || names.parray == nullptr || SafeArrayGetDim(names.parray) != 1) {
        OX_INTERNAL_ERROR();
    }
    std::vector<std::u16string> texts;
    if (!Com::ReadBStrArray(names.parray, texts)) {
        OX_INTERNAL_ERROR();
    }
    // An empty list is not refused here; the methods that call this test for it themselves.
    OxObj::CArray<CUnicodeString> result;
    for (const std::u16string& text : texts) {
        result.Add(CUnicodeString(text.c_str()));
    }
    return result;
}

// The object's interface iid with one reference, null when it has none;
// another failure raises the COM exception.
IUnknown* QueryOptional(IUnknown* object, REFIID iid) {
    IUnknown* found = nullptr;
    const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&found));
    // A missing interface counts as an ordinary answer, so it is sorted out before CheckComResult,
    // which would raise it as an error.
    if (hr == E_NOINTERFACE) {
        return nullptr;
    }
    CheckComResult(hr);
    return found;
}

// InvokeMember indexes its arguments without looking at their number, so the counts that close
// each row must cover the highest index used there: Transform reads arguments[0] and arguments[1]
// and has 2.
const Com::CDispatchMember calvexMembers[] = {
        {u"OpenInExcel", CIM_OpenInExcel, DISPATCH_METHOD, 0, 0},
        {u"OpenInWord", CIM_OpenInWord, DISPATCH_METHOD, 1, 1},
        {u"OpenFromOutlook", CIM_OpenFromOutlook, DISPATCH_METHOD, 1, 1},
        {u"Transform", CIM_Transform, DISPATCH_METHOD, 2, 2},
        {u"Bates", CIM_Bates, DISPATCH_METHOD, 2, 2},
        {u"Create", CIM_Create, DISPATCH_METHOD, 2, 2},
        {u"Print", CIM_Print, DISPATCH_METHOD, 2, 2},
};

const Com::CDispatchMember printerMembers[] = {
        {u"OpenHelp", PIM_OpenHelp, DISPATCH_METHOD, 0, 0},
        {u"SupportLink", PIM_SupportLink, DISPATCH_PROPERTYGET, 0, 0},
        {u"WebSiteLink", PIM_WebSiteLink, DISPATCH_PROPERTYGET, 0, 0},
};

// Each method builds its request in a local variable and passes it on as the last step. A call
// that fails a check therefore leaves the request already in the store as it was.
class CCalvexIntegrationObject final : public Com::CDispatchImpl {
public:
    CCalvexIntegrationObject() : CDispatchImpl(IID_ICalvexIntegration, calvexMembers) {}

    HRESULT OpenInExcel() {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::OpenInExcel")
        CCallParams request;
        request.RunMode = CCallParams::RM_Spreadsheet;
        Store().GetRunRequest() = request;
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    HRESULT OpenInWord(IUnknown* range) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::OpenInWord")
        CCallParams request;
        request.RunMode = CCallParams::RM_WordRange;
        // Neither a missing range nor an object without the Word range interface is an error: the
        // request is stored in the same mode, just without a range.
        if (range != nullptr) {
            IUnknown* wordRange = QueryOptional(range, IID_WordRange);
            request.SetWordRange(wordRange);
            // The reference from QueryOptional belongs to this method and has to be given back
            // once the request has been handed the pointer.
            if (wordRange != nullptr) {
                wordRange->Release();
            }
        }
        Store().GetRunRequest() = request;
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    HRESULT OpenFromOutlook(IUnknown* attachments) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::OpenFromOutlook")
        if (attachments == nullptr) {
            OX_INTERNAL_ERROR();
        }
        CCallParams request;
        request.RunMode = CCallParams::RM_MailAttachments;
        IUnknown* found = QueryOptional(attachments, IID_OutlookAttachments);
        request.SetMailAttachments(found);
        if (found != nullptr) {
            found->Release();
        }
        Store().GetRunRequest() = request;
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    // Has two outcomes. A known destination selects a conversion target and the request is queued;
    // another one is meant for the main window and the request is only stored. "MSExcel" with
    // three files queues target 2, whereas an unknown word with three files is an internal error.
    HRESULT Transform(const VARIANT* names, const CUnicodeString& destination) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::Transform")
        CCallParams request;
        request.RunMode = CCallParams::RM_NoWindow;
        request.Names = ReadNames(names);
        if (request.Names.IsEmpty()) {
            OX_INTERNAL_ERROR();
        }
        if (destination == u"MSWord") {
            request.TargetIndex = 0;
        } else if (destination == u"MSExcel") {
            request.TargetIndex = 2;
        } else if (destination == u"Acrobat") {
            request.TargetIndex = 6;
        } else {
            // Any other destination opens the one file in the main window.
            if (request.Names.Size() != 1) {
                OX_INTERNAL_ERROR();
            }
            request.TargetIndex = -1;
            // This path takes no deferred reply, so the call is answered on return and does not
            // wait for the window.
            Store().GetRunRequest() = request;
            return AUTOMATION_SUCCESS();
        }
        // The reply is taken only after the checks above have passed, so a refused call never
        // takes one.
        Store().QueueConversion(request, Com::CDeferredReply::TakeCurrentCall());
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    HRESULT Bates(const VARIANT* names, const CUnicodeString& profile) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::Bates")
        CCallParams request;
        request.RunMode = CCallParams::RM_NoWindow;
        request.TargetIndex = 8;
        request.Names = ReadNames(names);
        // A profile that was not passed as text arrives here as an empty string and is refused by
        // the same test.
        if (request.Names.IsEmpty() || profile.IsEmpty()) {
            OX_INTERNAL_ERROR();
        }
        request.Profile = profile;
        Store().QueueConversion(request, Com::CDeferredReply::TakeCurrentCall());
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    HRESULT Create(const VARIANT* names, const CUnicodeString& destination) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::Create")
        CPDFCCallParams request;
        request.Kind = CPDFCCallParams::K_OtherProgramFiles;
        request.Names = ReadNames(names);
        if (request.Names.IsEmpty()) {
            OX_INTERNAL_ERROR();
        }
        // These three work on a single file, while Merge accepts one name or more.
        if (destination == u"Create" || destination == u"Append" || destination == u"EMail") {
            if (request.Names.Size() != 1) {
                OX_INTERNAL_ERROR();
            }
            request.SubKind = destination == u"Create"   ? CPDFCCallParams::SK_Create
                              : destination == u"Append" ? CPDFCCallParams::SK_Append
                                                         : CPDFCCallParams::SK_EMail;
        } else if (destination == u"Merge") {
            request.SubKind = CPDFCCallParams::SK_Merge;
        } else {
            // An unknown destination is not refused: the request is still stored, with its names
            // but without a kind.
            request.Kind = CPDFCCallParams::K_None;
        }
        Store().GetCreationRequest() = request;
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

    // The file name comes from the document object, not from the caller. For the three known
    // destinations Kind is left as it stands after SetSourceObject; only an unknown one resets it.
    HRESULT Print(IUnknown* document, const CUnicodeString& destination) {
        AUTOMATION_METHOD_BEGIN(u"CCalvexIntegrationObject::Print")
        CPDFCCallParams request;
        request.SetSourceObject(document);
        CUnicodeString name = request.GetSourceName();
        // A document never saved has no extension: it is named in the documents folder.
        if (OxObj::FileSystem::GetExt(name).IsEmpty()) {
            name = OxObj::FileSystem::MergePath(OxObj::FileSystem::GetSpecialFolder(OxObj::FileSystem::SF_Personal),
                                                name);
        }
        // Emptying the list first makes the adjusted name the only entry, whatever the list held
        // before.
        request.Names.Empty();
        request.Names.Add(name);
        if (destination == u"Create") {
            request.SubKind = CPDFCCallParams::SK_Create;
        } else if (destination == u"Append") {
            request.SubKind = CPDFCCallParams::SK_Append;
        } else if (destination == u"EMail") {
            request.SubKind = CPDFCCallParams::SK_EMail;
        } else {
            request.Kind = CPDFCCallParams::K_None;
        }
        Store().GetCreationRequest() = request;
        return AUTOMATION_SUCCESS();
        AUTOMATION_METHOD_END
    }

protected:
    // The array arguments are passed on as raw VARIANTs because ReadNames checks their type
    // itself; texts and objects are converted here. The methods return no value, so the result
    // parameter stays unused.
    HRESULT InvokeMember(DISPID id, WORD, const std::vector<VARIANT*>& arguments, VARIANT*) override {
        switch (id) {
        case CIM_OpenInExcel:
            return OpenInExcel();
        case CIM_OpenInWord:
            return OpenInWord(ObjectArgument(arguments[0]));
        case CIM_OpenFromOutlook:
            return OpenFromOutlook(ObjectArgument(arguments[0]));
        case CIM_Transform:
            return Transform(arguments[0], TextArgument(arguments[1]));
        case CIM_Bates:
            return Bates(arguments[0], TextArgument(arguments[1]));
        case CIM_Create:
            return Create(arguments[0], TextArgument(arguments[1]));
        case CIM_Print:
            return Print(ObjectArgument(arguments[0]), TextArgument(arguments[1]));
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    void OnFinalRelease() override { StopWaitLoop(); }

private:
    // Argument conversions that cannot fail: a wrong type reaches the
    // method's own checks as an empty value.
    static CUnicodeString TextArgument(const VARIANT* argument) {
        std::u16string text;
        return SUCCEEDED(ArgumentText(argument, text)) ? CUnicodeString(text.c_str()) : CUnicodeString();
    }
    // The pointer is borrowed from the VARIANT without a new reference, so the methods must not
    // release it. Reading punkVal also serves VT_DISPATCH, because IDispatch derives from IUnknown
    // and both pointers share the same storage.
    static IUnknown* ObjectArgument(const VARIANT* argument) {
        const VARIANT& value = Value(argument);
        return value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH ? value.punkVal : nullptr;
    }
};

class CPrinterIntegrationObject final : public Com::CDispatchImpl {
public:
    CPrinterIntegrationObject() : CDispatchImpl(IID_IPrinterIntegration, printerMembers) {
        GetTraceLog() << u"Printer call us" << u"\r\n";
    }

protected:
    HRESULT InvokeMember(DISPID id, WORD, const std::vector<VARIANT*>&, VARIANT* result) override {
        switch (id) {
        case PIM_OpenHelp: {
            AUTOMATION_METHOD_BEGIN(u"CPrinterIntegrationObject::OpenHelp")
            Store().ShowHelp();
            return AUTOMATION_SUCCESS();
            AUTOMATION_METHOD_END
        }
        case PIM_SupportLink:
        case PIM_WebSiteLink:
            // The web addresses come with the main window's link builder.
            return result == nullptr ? E_POINTER : E_NOTIMPL;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
    void OnFinalRelease() override { StopWaitLoop(); }
};

// Clears the caller's pointer before any other failure can occur, so a caller that passed a valid
// address never finds an old value there.
template <class TObject>
HRESULT CreateObjectAs(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr && iid != IID_IUnknown) {
        return CLASS_E_NOAGGREGATION;
    }
    TObject* created = new TObject;
    // A temporary reference held across QueryInterface. On success the caller's reference remains
    // after the Release below; on failure that Release is the last one, and the new object is
    // destroyed.
    created->AddRef();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

} // namespace

void SetRequestStore(IRequestStore* store) { requestStore = store; }

CWaitCommandMessageLoop::CWaitCommandMessageLoop() {
    // GetCurrent can name only one loop, so a second is refused. As the constructor then fails,
    // the destructor of the second does not run and the first stays registered.
    if (currentLoop != nullptr) {
        OX_INTERNAL_ERROR();
    }
    currentLoop = this;
}

CWaitCommandMessageLoop::~CWaitCommandMessageLoop() {
    if (currentLoop == this) {
        currentLoop = nullptr;
    }
}

// Stopping is cooperative: Stop takes effect the next time the loop asks whether to go on, not in
// the middle of a message.
bool CWaitCommandMessageLoop::Continue() { return Tesk::CMessageLoop::Continue() && !stop; }

CWaitCommandMessageLoop* CWaitCommandMessageLoop::GetCurrent() { return currentLoop; }

HRESULT CreateCalvexIntegration(IUnknown* outer, REFIID iid, void** object) {
    return CreateObjectAs<CCalvexIntegrationObject>(outer, iid, object);
}

HRESULT CreatePrinterIntegration(IUnknown* outer, REFIID iid, void** object) {
    return CreateObjectAs<CPrinterIntegrationObject>(outer, iid, object);
}

HRESULT CComClassFactoryExt::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // Both identifiers get the same pointer, since COM compares IUnknown pointers to decide
    // whether two interfaces belong to one object.
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CComClassFactoryExt::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    // Clears the error object left on this thread by an earlier call, so that a failure here is
    // not reported with the older description.
    SetErrorInfo(0, nullptr);
    // C++ exceptions must not cross into COM, so whatever the creator raises has to end in the
    // handlers that the macro supplies.
    try {
        return creator(outer, iid, object);
    }
    TOOLSET_COM_BOUNDARY_CATCH
}
