// The pending run and PDF-creation requests.
#include "Base/Application/CallParams.h"

#include "Base/Atl/ComErrorSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Setup.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;

// Carries the data of a conversion run or a PDF-creation task, including live objects of office
// programs. The COM pointer fields change through one helper, so copying, setting and destruction
// keep the same reference rule. An office document enters through a loop of interface queries that
// picks both its field and its kind, and the kind then steers how the object and its file name are
// read back. The name comes from late-bound properties, and an empty result ends in an error. The
// creation options stand apart and only go to and from a settings section.
const IID IID_OutlookAttachments = Com::MakeGuid("{0006303C-0000-0000-C000-000000000046}");
const IID IID_WordRange = Com::MakeGuid("{0002095E-0000-0000-C000-000000000046}");
const IID IID_WordDocument = Com::MakeGuid("{0002096B-0000-0000-C000-000000000046}");
const IID IID_ExcelWorksheet = Com::MakeGuid("{000208D8-0000-0000-C000-000000000046}");
const IID IID_ExcelChart = Com::MakeGuid("{000208D6-0000-0000-C000-000000000046}");
const IID IID_ExcelWorkbook = Com::MakeGuid("{000208DA-0000-0000-C000-000000000046}");
const IID IID_PowerPointPresentation = Com::MakeGuid("{9149349D-5A91-11CF-8700-00AA0060263B}");
const IID IID_DiagramDocument = Com::MakeGuid("{000D0705-0000-0000-C000-000000000046}");

namespace {

// Replaces a held pointer and its reference. The new object gains its reference before the old one
// loses its own: if both are the same object with a count of 1, the count goes 1, 2, 1, while the
// reverse order would destroy it.
template <class T>
void Hold(T*& field, T* object) {
    if (object != nullptr) {
        object->AddRef();
    }
    T* old = field;
    field = object;
    if (old != nullptr) {
        old->Release();
    }
}

// Target and source must be different arrays, because the target is emptied before the source is
// read.
void CopyNames(OxObj::CArray<CUnicodeString>& target, const OxObj::CArray<CUnicodeString>& source) {
    target.Empty();
    for (const CUnicodeString& name : source) {
        target.Add(name);
    }
}

// The "FullName" of an office object; false when the call fails.
bool ReadFullName(IDispatch* object, CUnicodeString& name) {
    Com::CVariant value;
    HRESULT hr = GetDispatchProperty(object, CUnicodeString(u"FullName"), value);
    // A failed property call leaves by exception; the false result below means that the call
    // worked but gave something other than a string, and name is then unchanged.
    if (FAILED(hr)) {
        ThrowCOMError(hr);
    }
    if (value.vt != VT_BSTR) {
        return false;
    }
    name = CUnicodeString(Com::BStrToString(value.bstrVal));
    return true;
}

// The workbook that holds a worksheet or chart.
void ReadWorkbookName(IDispatch* sheet, CUnicodeString& name) {
    Com::CVariant parent;
    HRESULT hr = GetDispatchProperty(sheet, CUnicodeString(u"Parent"), parent);
    if (FAILED(hr)) {
        ThrowCOMError(hr);
    }
    if (parent.vt != VT_DISPATCH || parent.pdispVal == nullptr) {
        return;
    }
    void* workbook = nullptr;
    if (FAILED(parent.pdispVal->QueryInterface(IID_ExcelWorkbook, &workbook)) || workbook == nullptr) {
        return;
    }
    Com::CComPtr<IDispatch> held;
    // Attach takes over the reference that QueryInterface returned, so it is released even if
    // ReadFullName throws.
    held.Attach(static_cast<IDispatch*>(workbook));
    ReadFullName(held, name);
}

// The numbers are the values of SizeOption and the texts are what the setting stores. The closing
// row repeats 0, so only its null name tells it from "compression".
const OxObj::CEnumItem sizeOptionNames[] = {
        {0, u"compression"}, {1, u"noncompression"}, {2, u"pdfadocument"}, {0, nullptr}};

} // namespace

// ---- CCallParams ----

CCallParams::CCallParams(const CCallParams& other) { *this = other; }

CCallParams& CCallParams::operator=(const CCallParams& other) {
    // Without this test a self-assignment would empty Names before copying it. The copy
    // constructor also comes through here and relies on the null initial values of the pointer
    // fields, which Hold would otherwise release.
    if (this == &other) {
        return *this;
    }
    RunMode = other.RunMode;
    TargetIndex = other.TargetIndex;
    CopyNames(Names, other.Names);
    Profile = other.Profile;
    Hold(mailAttachments, other.mailAttachments);
    Hold(wordRange, other.wordRange);
    return *this;
}

CCallParams::~CCallParams() {
    // The type is spelled out because the compiler cannot deduce T from a bare nullptr.
    Hold<IUnknown>(mailAttachments, nullptr);
    Hold<IUnknown>(wordRange, nullptr);
}

void CCallParams::SetMailAttachments(IUnknown* attachments) { Hold(mailAttachments, attachments); }

void CCallParams::SetWordRange(IUnknown* range) { Hold(wordRange, range); }

// ---- CPDFCCallParams ----

CPDFCCallParams::CPDFCCallParams(const CPDFCCallParams& other) { *this = other; }

CPDFCCallParams& CPDFCCallParams::operator=(const CPDFCCallParams& other) {
    if (this == &other) {
        return *this;
    }
    Kind = other.Kind;
    SubKind = other.SubKind;
    CopyNames(Names, other.Names);
    Hold(wordDocument, other.wordDocument);
    Hold(worksheet, other.worksheet);
    Hold(chart, other.chart);
    Hold(presentation, other.presentation);
    Hold(diagramDocument, other.diagramDocument);
    return *this;
}

CPDFCCallParams::~CPDFCCallParams() { ReleaseAll(); }

void CPDFCCallParams::ReleaseAll() {
    // A new document field must be added to this list and to the assignment operator, or its
    // reference is leaked or not copied.
    for (IDispatch** field : {&wordDocument, &worksheet, &chart, &presentation, &diagramDocument}) {
        Hold<IDispatch>(*field, nullptr);
    }
}

void CPDFCCallParams::SetSourceObject(IUnknown* object) {
    CScopeTrace trace(u"CPDFCCallParams::SetSourceObject", __FILE__, __LINE__);
    OX_ASSERT(object != nullptr);
    Com::CComPtr<IDispatch> dispatch;
    void* found = nullptr;
    // The fields are IDispatch pointers because names are later read through late-bound
    // properties, so an object without that interface is refused here by an exception.
    CheckComResult(object->QueryInterface(IID_IDispatch, &found));
    dispatch.Attach(static_cast<IDispatch*>(found));

    struct CKindInterface {
        const IID* iid;
        IDispatch* CPDFCCallParams::*field;
        int kind;
    };
    // The order decides for an object that answers to several interfaces. Worksheet and chart
    // share K_Spreadsheet but keep separate fields.
    const CKindInterface kinds[] = {
            {&IID_WordDocument, &CPDFCCallParams::wordDocument, K_WordDocument},
            {&IID_ExcelWorksheet, &CPDFCCallParams::worksheet, K_Spreadsheet},
            {&IID_ExcelChart, &CPDFCCallParams::chart, K_Spreadsheet},
            {&IID_PowerPointPresentation, &CPDFCCallParams::presentation, K_Presentation},
            {&IID_DiagramDocument, &CPDFCCallParams::diagramDocument, K_Diagram},
    };
    for (const CKindInterface& candidate : kinds) {
        void* answer = nullptr;
        HRESULT hr = dispatch->QueryInterface(*candidate.iid, &answer);
        // Only "no such interface" moves on to the next candidate; another failure, such as a
        // broken connection to the office program, is raised rather than taken for a mismatch.
        if (hr == E_NOINTERFACE) {
            continue;
        }
        CheckComResult(hr);
        Com::CComPtr<IDispatch> document;
        document.Attach(static_cast<IDispatch*>(answer));
        // Hold adds the request's own reference, and the one from the query goes when document
        // leaves scope, so one remains.
        Hold(this->*candidate.field, document.Get());
        Kind = candidate.kind;
        trace.MarkSuccess();
        return;
    }
    OX_INTERNAL_ERROR();
}

// Returns a borrowed pointer without a new reference; GetSourceObject adds one for its caller,
// while GetSourceName only uses the object in place.
IDispatch* CPDFCCallParams::HeldObjectOfKind() const {
    switch (Kind) {
    case K_WordDocument:
        return wordDocument;
    case K_Spreadsheet:
        return worksheet != nullptr ? worksheet : chart;
    case K_Presentation:
        return presentation;
    case K_Diagram:
        return diagramDocument;
    default:
        return nullptr;
    }
}

IDispatch* CPDFCCallParams::GetSourceObject() const {
    CScopeTrace trace(u"CPDFCCallParams::GetSourceObject", __FILE__, __LINE__);
    if (Kind < K_WordDocument || Kind > K_Diagram) {
        trace.MarkSuccess();
        return nullptr;
    }
    IDispatch* object = HeldObjectOfKind();
    // Kind is a public field, so it can name a document kind while no object was recorded.
    if (object == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    object->AddRef();
    trace.MarkSuccess();
    return object;
}

bool CPDFCCallParams::HasSourceObject() const {
    IDispatch* object = GetSourceObject();
    if (object == nullptr) {
        return false;
    }
    // Gives back the reference that GetSourceObject added for its caller.
    object->Release();
    return true;
}

CUnicodeString CPDFCCallParams::GetSourceName() const {
    CScopeTrace trace(u"CPDFCCallParams::GetSourceName", __FILE__, __LINE__);
    CUnicodeString name;
    if (Kind >= K_WordDocument && Kind <= K_Diagram) {
        IDispatch* object = HeldObjectOfKind();
        if (object == nullptr) {
            OX_INTERNAL_ERROR();
            return name;
        }
        try {
            // For a spreadsheet the held object is a sheet or chart, so the file name takes the
            // extra step to the workbook; the other kinds are asked directly.
            if (Kind == K_Spreadsheet) {
                ReadWorkbookName(object, name);
            } else {
                ReadFullName(object, name);
            }
        } catch (OxObj::CCOMException* exception) {
            // The unreadable name is reported as a bad source file below.
            exception->Delete();
            name.Empty();
        }
    }
    // Logged before the check, so a failed read also leaves a line, with an empty name. Kinds
    // outside the document range arrive here with an empty name too.
    GetTraceLog() << u"Source File: " << name << u"\r\n";
    if (name.IsEmpty()) {
        OxObj::GenerateCheck(ERR_CV_BAD_SOURCE_FILE);
    }
    trace.MarkSuccess();
    return name;
}

// ---- CPDFCreationOptions ----

void CPDFCreationOptions::Load(const CUnicodeString& section) {
    // The default of 1 agrees with the initial value of SizeOption. Store must use the same names,
    // table and scope, or saved options would not be found again.
    SizeOption = OxObj::CSetupEnum(section, CUnicodeString(u"Size"), 1, sizeOptionNames, OxObj::ST_User).Get();
    Flags = OxObj::CSetup<int>(section, CUnicodeString(u"Flags"), 0, OxObj::ST_User).Get();
}

void CPDFCreationOptions::Store(const CUnicodeString& section) const {
    OxObj::CSetupEnum(section, CUnicodeString(u"Size"), 1, sizeOptionNames, OxObj::ST_User).Set(SizeOption);
    OxObj::CSetup<int>(section, CUnicodeString(u"Flags"), 0, OxObj::ST_User).Set(Flags);
}
