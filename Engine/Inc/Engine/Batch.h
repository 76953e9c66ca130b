// "Engine:Batch": the document being converted, its pages and its options.
#pragma once

#include "Engine/Callbacks.h"
#include "Engine/ExportParams.h"
#include "Engine/Languages.h"
#include "Engine/Slots.h"
#include "OxObj/AnsiString.h"
#include "Host/BinaryAttributes.h"
#include "Host/ImageDocument.h"
#include "Host/Layout.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"

class IBatch;

// Result words of the batch stages.
enum TBatchResult : DWORD {
    BR_Failed = 0x1,     // the stage failed
    BR_Incomplete = 0x2, // not every required page was processed
    BR_Synthesize = 0x20 // a synthesis step has to follow the recognition
};

// Kinds of a page's source.
enum TPageSourceKind { PSK_None = 0, PSK_File = 1 };

// Mark bits of a page.
enum TPageMarks : DWORD { PM_Redaction = 0x1, PM_Stamps = 0x2 };

// Where a page came from.
class IBatchPageSource : public virtual OxObj::IObject {
public:
    // slot 0: the password the source file was opened with (empty: none was asked)
    virtual OxObj::CString GetPassword() const = 0;
    ENGINE_RESERVED_SLOT(1)
    ENGINE_RESERVED_SLOT(2)
    virtual int GetKind() const = 0;                   // slot 3: TPageSourceKind
    virtual OxObj::CUnicodeString GetPath() const = 0; // slot 4: the source file (UTF-8 path)
    virtual int GetIndex() const = 0;                  // slot 5: 0-based page of the source file
};

// The image of a page (IBatchPage slot 27): grey or colour as the page is,
// with its black-and-white image for the layout library.
class IBatchPageImage : public virtual OxObj::IObject {
public:
    virtual Image::IImageDocument* GetDocument() = 0; // slot 0: the page's image document
    ENGINE_RESERVED_SLOT(1)
    ENGINE_RESERVED_SLOT(2)
    ENGINE_RESERVED_SLOT(3)
    ENGINE_RESERVED_SLOT(4)
    ENGINE_RESERVED_SLOT(5)
    ENGINE_RESERVED_SLOT(6)
    ENGINE_RESERVED_SLOT(7)
    ENGINE_RESERVED_SLOT(8)
    ENGINE_RESERVED_SLOT(9)
    ENGINE_RESERVED_SLOT(10)
    ENGINE_RESERVED_SLOT(11)
    ENGINE_RESERVED_SLOT(12)
    virtual Image::IImage* GetColorImage() = 0; // slot 13: the grey or colour image; null for a black-and-white page
    virtual Image::IImage* GetImage() = 0;      // slot 14: the black-and-white image
};

// A page's undo stack (the page casts to it).
class IUndoStack;
class IUndoable : public virtual OxObj::IObject {
public:
    virtual void SetUndoStack(IUndoStack* stack) = 0; // slot 0: null clears
    virtual IUndoStack* GetUndoStack() = 0;           // slot 1: null when none
};

class IBatchPage : public virtual OxObj::IObject {
public:
    virtual IBatch* GetOwner() = 0;           // slot 0: null once removed
    virtual bool IsDeleted() const = 0;       // slot 1: removed from its batch
    virtual int GetIndex() const = 0;         // slot 2: 0-based position, -1 once removed
    virtual int GetPageNumber() const = 0;    // slot 3: counted from 1
    virtual int GetResolution() const = 0;    // slot 4: dots per inch of the page image
    virtual bool IsWorking() const = 0;       // slot 5: may be processed alone
    virtual OxObj::CSize GetSize() const = 0; // slot 6: the page image in pixels
    virtual bool HasOwnText() const = 0;      // slot 7: born-digital words were kept
    // slot 8: the page is white paper and nothing more, known without a page
    // image (a quick ink test the first time): such a page is not rendered
    // to be recognised or shown.
    virtual bool IsKnownBlankPaper() = 0;
    virtual DWORD GetMarks() const = 0;                    // slot 9: TPageMarks
    virtual DWORD ModifyMarks(DWORD clear, DWORD set) = 0; // slot 10: returns the new marks
    ENGINE_RESERVED_SLOT(11)
    ENGINE_RESERVED_SLOT(12)
    ENGINE_RESERVED_SLOT(13)
    ENGINE_RESERVED_SLOT(14)
    ENGINE_RESERVED_SLOT(15)
    ENGINE_RESERVED_SLOT(16)
    virtual IBatchPageSource* GetSource() = 0; // slot 17: never null
    ENGINE_RESERVED_SLOT(18)
    // slot 19: the undo stack that edits made on the shown page go to (the
    // one the page lock attached); null when none is attached.
    virtual IUndoStack* GetViewUndoStack() = 0;
    ENGINE_RESERVED_SLOT(20)
    ENGINE_RESERVED_SLOT(21)
    ENGINE_RESERVED_SLOT(22)
    ENGINE_RESERVED_SLOT(23)
    ENGINE_RESERVED_SLOT(24)
    ENGINE_RESERVED_SLOT(25)
    ENGINE_RESERVED_SLOT(26)
    virtual IBatchPageImage* GetPageImage() = 0; // slot 27: never null
    virtual IAnalysisPage* GetLayoutPage() = 0;  // slot 28: the page the layout library works on
    // slot 29: a born-digital page's own objects (text blocks of words), null when none.
    virtual IPageObjectSource* GetOwnObjects() = 0;
    ENGINE_RESERVED_SLOT(30)
    ENGINE_RESERVED_SLOT(31)
    ENGINE_RESERVED_SLOT(32)
    // slot 33: shows the cell structure of a table block: block is an index
    // into the layout's blocks and must name a table block (internal error
    // otherwise); the block gets BVA_TableStructureShown.
    virtual void ShowTableStructure(int block) = 0;
    ENGINE_RESERVED_SLOT(34)
    ENGINE_RESERVED_SLOT(35)
    // slot 36: makes the page's text ready to be copied from its areas: a
    // born-digital page's own words become the layout's page objects when
    // the layout holds none.
    virtual void PrepareTextCopy() = 0;
    ENGINE_RESERVED_SLOT(37)
    ENGINE_RESERVED_SLOT(38)
    ENGINE_RESERVED_SLOT(39)
    // slot 40: the page's source file changed (a source page was turned):
    // the page is rendered again from it, its own objects read again and its
    // areas dropped. The file is opened with the password the page was added
    // with; a source that is not a file is an internal error, a file that no
    // longer opens the check error of the PDF reader.
    virtual void ReloadFromSource() = 0;
};

// Attribute bit the engine sets on a layout block for the page view.
enum TBlockViewAttributes : DWORD {
    BVA_TableStructureShown = 0x80000000 // the cells of the table block are shown
};

// Flags of IBatchPages::RemoveAreas.
enum TRemoveAreasFlags : DWORD {
    RAF_All = 0 // every area of the pages goes
};

class IBatchPages : public virtual OxObj::IObject {
public:
    virtual int GetCount() const = 0;         // slot 0
    virtual IBatchPage* GetAt(int index) = 0; // slot 1: 0-based; out of range: internal error
    // slot 2: removes the pages (a page of another batch: internal error);
    // the pages left are numbered again from 1.
    virtual void Remove(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) = 0;
    // slot 3: removes the areas (layout blocks) of the pages; flags
    // TRemoveAreasFlags (others, or a page of another batch: internal error).
    virtual void RemoveAreas(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, DWORD flags) = 0;
};

// A group of options: an attribute word and seven values (pairs of getter
// and setter in slots 2-15) whose meaning the group gives.
class IBatchOptionGroup : public IBinaryAttributes {
public:
    virtual int GetValue1() const = 0;     // slot 2
    virtual void SetValue1(int value) = 0; // slot 3
    virtual int GetValue2() const = 0;     // slot 4
    virtual void SetValue2(int value) = 0; // slot 5
    virtual int GetValue3() const = 0;     // slot 6
    virtual void SetValue3(int value) = 0; // slot 7
    virtual int GetValue4() const = 0;     // slot 8
    virtual void SetValue4(int value) = 0; // slot 9
    virtual int GetValue5() const = 0;     // slot 10
    virtual void SetValue5(int value) = 0; // slot 11
    virtual int GetValue6() const = 0;     // slot 12
    virtual void SetValue6(int value) = 0; // slot 13
    virtual int GetValue7() const = 0;     // slot 14
    virtual void SetValue7(int value) = 0; // slot 15
};

// The batch options; also an IGenericNotifySource (a change of the language set notifies).
class IBatchOptions : public IBinaryAttributes {
public:
    // slot 2: the current language set (the caller's own reference; a change
    // of it is seen by the options).
    virtual OxObj::CPtr<IBatchOptionsLanguage> GetLanguages() = 0;
    virtual void SetLanguages(const IBatchOptionsLanguage* languages) = 0; // slot 3: a copy is kept
    ENGINE_RESERVED_SLOT(4)
    ENGINE_RESERVED_SLOT(5)
    ENGINE_RESERVED_SLOT(6)
    ENGINE_RESERVED_SLOT(7)
    ENGINE_RESERVED_SLOT(8)
    ENGINE_RESERVED_SLOT(9)
    ENGINE_RESERVED_SLOT(10)
    ENGINE_RESERVED_SLOT(11)
    ENGINE_RESERVED_SLOT(12)
    ENGINE_RESERVED_SLOT(13)
    ENGINE_RESERVED_SLOT(14)
    ENGINE_RESERVED_SLOT(15)
    ENGINE_RESERVED_SLOT(16)
    ENGINE_RESERVED_SLOT(17)
    virtual IBatchOptionGroup* GetImageOptions() = 0;       // slot 18
    virtual IBatchOptionGroup* GetRecognitionOptions() = 0; // slot 19
    virtual IBatchOptionGroup* GetLayoutOptions() = 0;      // slot 20
    virtual IExportParams* GetExportParams() = 0;           // slot 21: the export's parameters
    virtual IBatchOptionGroup* GetExportOptions() = 0;      // slot 22
    ENGINE_RESERVED_SLOT(23)
    virtual IBatchOptionGroup* GetSynthesisOptions() = 0; // slot 24
};

class IBatch : public virtual OxObj::IObject {
public:
    virtual IBatchPages* GetPages() = 0;     // slot 0
    virtual IBatchOptions* GetOptions() = 0; // slot 1
    ENGINE_RESERVED_SLOT(2)
    ENGINE_RESERVED_SLOT(3)
    ENGINE_RESERVED_SLOT(4)
    // slot 5: binds the batch to its working folder (created when missing,
    // mode 0700, owned by the user; flags 0). A bound batch: internal error.
    virtual void Bind(const OxObj::CUnicodeString& folder, DWORD flags) = 0;
    ENGINE_RESERVED_SLOT(6)
    ENGINE_RESERVED_SLOT(7)
    ENGINE_RESERVED_SLOT(8)
    virtual void GetFolder(OxObj::CUnicodeString& folder) const = 0; // slot 9: empty when unbound
    // slot 10: removes every page and empties the working folder (kept:
    // it belongs to the caller); the batch is unbound.
    virtual void Close() = 0;
    ENGINE_RESERVED_SLOT(11)
    virtual ILanguageDatabase* GetLanguageDatabase() = 0; // slot 12
    ENGINE_RESERVED_SLOT(13)
    ENGINE_RESERVED_SLOT(14)
    ENGINE_RESERVED_SLOT(15)
    ENGINE_RESERVED_SLOT(16)
    // slot 17: adds every page of each PDF file, rendered at 300 dpi. A file
    // that cannot be opened is reported through OnError and skipped.
    // Returns TBatchResult: BR_Failed when no file could be added,
    // BR_Incomplete when some could not or the callback stopped the stage.
    virtual DWORD AddImages(const OxObj::CArray<OxObj::CUnicodeString>& paths,
                            OxObj::CArray<OxObj::CPtr<IBatchPage>>& added, IBatchAddImagesCallback* callback) = 0;
    ENGINE_RESERVED_SLOT(18)
    ENGINE_RESERVED_SLOT(19)
    ENGINE_RESERVED_SLOT(20)
    ENGINE_RESERVED_SLOT(21)
    ENGINE_RESERVED_SLOT(22)
    ENGINE_RESERVED_SLOT(23)
    ENGINE_RESERVED_SLOT(24)
    // slot 25: tells the batch which pages are now held for editing and which no longer are.
    virtual void SetLockedPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& locked,
                                const OxObj::CArray<OxObj::CPtr<IBatchPage>>& unlocked) = 0;
    // slot 26: recognises the pages; TBatchResult.
    virtual DWORD Recognize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchProcessCallback* callback) = 0;
    ENGINE_RESERVED_SLOT(27)
    // slot 28: recognises for a conversion; BR_Synthesize when synthesis must
    // follow. exportFormat is the format the pages will be exported in (as
    // Export's; -1 when not known): a format whose export measures the
    // recognised words on the page image has them measured while the
    // recognition holds it.
    virtual DWORD RecognizeForConversion(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, int exportFormat,
                                         IBatchProcessCallback* callback) = 0;
    ENGINE_RESERVED_SLOT(29)
    ENGINE_RESERVED_SLOT(30)
    ENGINE_RESERVED_SLOT(31)
    ENGINE_RESERVED_SLOT(32)
    ENGINE_RESERVED_SLOT(33)
    virtual IDocumentSynthesizer* GetSynthesizer() = 0; // slot 34
    // slot 35: turns the pages a quarter turn, clockwise (mode 0) or
    // counter-clockwise (mode 2): each page in its source file, through the
    // callback's RotateSourcePage, which renders the page again from it (its
    // areas go). A page that could not be turned stops the stage with an
    // error page message; TBatchResult.
    virtual DWORD ProcessPageImages(int mode, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                                    IBatchProcessCallback* callback) = 0;
    // slot 36: exports the pages in a format; TBatchResult.
    virtual DWORD Export(int format, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                         const OxObj::CUnicodeString& path, IBatchExportCallback* callback) = 0;
    ENGINE_RESERVED_SLOT(37)
    ENGINE_RESERVED_SLOT(38)
    virtual bool HasPendingWork() const = 0; // slot 39: work to finish before closing
    virtual void FinishPendingWork() = 0;    // slot 40
    ENGINE_RESERVED_SLOT(41)
    ENGINE_RESERVED_SLOT(42)
    ENGINE_RESERVED_SLOT(43)
    ENGINE_RESERVED_SLOT(44)
    ENGINE_RESERVED_SLOT(45)
    ENGINE_RESERVED_SLOT(46)
    ENGINE_RESERVED_SLOT(47)
    ENGINE_RESERVED_SLOT(48)
    ENGINE_RESERVED_SLOT(49)
    virtual void SetExportObject(OxObj::IObject* object) = 0;   // slot 50: kept for the next export
    virtual bool HasBackgroundWork() = 0;                       // slot 51
    virtual bool OnIdle(const OxObj::CUnicodeString& text) = 0; // slot 52: true when more idle time is wanted
};
