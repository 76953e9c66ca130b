// "Engine:Batch": pages rendered from PDF files, options and the working folder.
#pragma once

#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "Export/DocumentSynthesizer.h"
#include "Export/ExportParams.h"
#include "Languages.h"

namespace Engine {

// CBatchPage keeps a pointer to its batch, and CBatch comes last because it uses the other classes
// here, so the name has to be known early.
class CBatch;

// Where a page came from, fixed at construction: there are getters and no setters, so a page can
// go back to its source later and find the same values.
class CPageSource : public IBatchPageSource, public OxObj::CObject {
public:
    // The index counts from 0 within the file. CBatchPage::ReloadFromSource accepts 0 up to the
    // page count minus one and shows index + 1 to the user.
    CPageSource(int kind_, const OxObj::CUnicodeString& path_, int index_) : kind(kind_), path(path_), index(index_) {}
    ENGINE_RESERVED_BODY(0)
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    int GetKind() const override { return kind; }
    OxObj::CUnicodeString GetPath() const override { return path; }
    int GetIndex() const override { return index; }

private:
    int kind;
    OxObj::CUnicodeString path;
    int index;
};

// Nothing is cached here: each call asks the analysis page again, so a document the page has
// replaced is seen at the next call.
class CBatchPageImage : public IBatchPageImage, public OxObj::CObject {
public:
    // The page is kept as a plain pointer, so whoever creates this object must keep the page alive
    // for as long as the image is used.
    explicit CBatchPageImage(IAnalysisPage* page_) : page(page_) {}
    Image::IImageDocument* GetDocument() override { return page->GetImageDocument(); }
    ENGINE_RESERVED_BODY(1)
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    ENGINE_RESERVED_BODY(9)
    ENGINE_RESERVED_BODY(10)
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    Image::IImage* GetColorImage() override { return GetDocument()->GetColorImage(); }
    // The document is used without a check, so the page must have one before either image is asked
    // for.
    Image::IImage* GetImage() override { return GetDocument()->GetImage(); }

private:
    IAnalysisPage* page; // the batch page holds both
};

// Joins a page's source, analysis page, marks and undo stack under one place in the batch. The
// owner pointer doubles as its state: set while the page belongs to a batch, null once it has been
// detached.
class CBatchPage : public IBatchPage, public IUndoable, public OxObj::CObject {
public:
    CBatchPage(CBatch* owner, OxObj::CPtr<IBatchPageSource> source, OxObj::CPtr<IAnalysisPage> page);
    IBatch* GetOwner() override;
    bool IsDeleted() const override { return owner == nullptr; }
    int GetIndex() const override { return index; }
    // For display, counted from 1. A page without a place has index -1 and so reports page number
    // 0.
    int GetPageNumber() const override { return index + 1; }
    int GetResolution() const override;
    bool IsWorking() const override { return owner != nullptr; }
    OxObj::CSize GetSize() const override;
    bool HasOwnText() const override;
    ENGINE_RESERVED_BODY(8)
    DWORD GetMarks() const override { return marks; }
    // Bits are cleared before others are set, so a bit in both masks ends up set. With marks 6,
    // clear 2 and set 1 the result is 5.
    DWORD ModifyMarks(DWORD clear, DWORD set) override;
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    IBatchPageSource* GetSource() override { return source.Get(); }
    ENGINE_RESERVED_BODY(18)
    ENGINE_RESERVED_BODY(19)
    ENGINE_RESERVED_BODY(20)
    ENGINE_RESERVED_BODY(21)
    ENGINE_RESERVED_BODY(22)
    ENGINE_RESERVED_BODY(23)
    ENGINE_RESERVED_BODY(24)
    ENGINE_RESERVED_BODY(25)
    ENGINE_RESERVED_BODY(26)
    IBatchPageImage* GetPageImage() override { return image.Get(); }
    IAnalysisPage* GetLayoutPage() override { return page.Get(); }
    IPageObjectSource* GetOwnObjects() override;
    void SetUndoStack(IUndoStack* stack) override;
    IUndoStack* GetUndoStack() override { return undoStack.Get(); }

    void SetIndex(int value) { index = value; }
    // Callers may still hold the page after the batch lets it go. Clearing the owner makes
    // IsDeleted true and IsWorking false for them, while source, marks and layout stay readable.
    // It does not take the page out of the batch's list.
    void Detach() {
        owner = nullptr;
        index = -1;
    }

private:
    CBatch* owner; // the batch holds its pages; it detaches them when it lets them go
    // -1 means no place yet; SetIndex gives the real one.
    int index = -1;
    DWORD marks = 0;
    OxObj::CPtr<IBatchPageSource> source;
    OxObj::CPtr<IAnalysisPage> page;
    // Members are destroyed in reverse order, so this reference goes before the one in page, which
    // the image reads through a plain pointer.
    OxObj::CPtr<CBatchPageImage> image;
    OxObj::CPtr<IUndoStack> undoStack;
};

// The batch's ordered page list. A page stores its own index, so the list and the stored indexes
// have to be brought back in step after a change.
class CBatchPages : public IBatchPages, public OxObj::CObject {
public:
    int GetCount() const override { return static_cast<int>(pages.size()); }
    IBatchPage* GetAt(int index) override;
    // The parameter has the name of the member vector; a body that keeps that name reaches the
    // member only through this->pages.
    void Remove(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    ENGINE_RESERVED_BODY(3)

    void Add(OxObj::CPtr<CBatchPage> page);
    void RemoveAll();
    // Open to code outside the class. A direct insert or erase here does not touch the indexes
    // stored in the pages.
    std::vector<OxObj::CPtr<CBatchPage>> pages;

private:
    // Taking page 1 out of pages 0 to 3 leaves stored indexes 0, 2 and 3, which must become 0, 1
    // and 2 for GetIndex to match GetAt.
    void Renumber();
};

// A plain store of flag bits and seven numbers. It checks no ranges and gives the numbers no
// meaning, and its value setters tell no one of a change.
class COptionGroup : public IBatchOptionGroup, public OxObj::CObject {
public:
    DWORD GetAttributes() const override { return attributes; }
    DWORD ModifyAttributes(DWORD clear, DWORD set) override;
    // Values count from 1 in the interface and from 0 in the array, so value n lives in slot n -
    // 1.
    int GetValue1() const override { return values[0]; }
    void SetValue1(int value) override { values[0] = value; }
    int GetValue2() const override { return values[1]; }
    void SetValue2(int value) override { values[1] = value; }
    int GetValue3() const override { return values[2]; }
    void SetValue3(int value) override { values[2] = value; }
    int GetValue4() const override { return values[3]; }
    void SetValue4(int value) override { values[3] = value; }
    int GetValue5() const override { return values[4]; }
    void SetValue5(int value) override { values[4] = value; }
    int GetValue6() const override { return values[5]; }
    void SetValue6(int value) override { values[5] = value; }
    int GetValue7() const override { return values[6]; }
    void SetValue7(int value) override { values[6] = value; }

private:
    DWORD attributes = 0;
    // The empty braces set all seven values to 0.
    int values[7] = {};
};

// Bundles what the batch's stages can be told: flags, languages, five option groups and the export
// parameters. Sinks subscribe to this object, not to a group, and the groups hold no link back to
// it.
class CBatchOptions : public IBatchOptions, public IGenericNotifySource, public OxObj::CObject {
public:
    CBatchOptions();
    DWORD GetAttributes() const override { return attributes; }
    DWORD ModifyAttributes(DWORD clear, DWORD set) override;
    // Hands out an owning pointer, unlike the group getters, so a caller's language set stays
    // alive if SetLanguages puts another in its place.
    OxObj::CPtr<IBatchOptionsLanguage> GetLanguages() override { return languages; }
    void SetLanguages(const IBatchOptionsLanguage* set) override;
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    ENGINE_RESERVED_BODY(9)
    ENGINE_RESERVED_BODY(10)
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    ENGINE_RESERVED_BODY(17)
    IBatchOptionGroup* GetImageOptions() override { return groups[0].Get(); }
    IBatchOptionGroup* GetRecognitionOptions() override { return groups[1].Get(); }
    IBatchOptionGroup* GetLayoutOptions() override { return groups[2].Get(); }
    IExportParams* GetExportParams() override { return exportParams.Get(); }
    // Not the same as GetExportParams: this is a general option group, while the parameters are an
    // object of their own type.
    IBatchOptionGroup* GetExportOptions() override { return groups[3].Get(); }
    ENGINE_RESERVED_BODY(23)
    IBatchOptionGroup* GetSynthesisOptions() override { return groups[4].Get(); }
    void Subscribe(IGenericNotifySink* sink, DWORD flags) override;
    void Unsubscribe(IGenericNotifySink* sink) override { sinks.Unsubscribe(sink); }

private:
    DWORD attributes = 0;
    OxObj::CPtr<IBatchOptionsLanguage> languages;
    // Position is the only thing that tells the groups apart: 0 image, 1 recognition, 2 layout, 3
    // export, 4 synthesis. The getters use these numbers directly, so a change of order must be
    // made in both places.
    OxObj::CPtr<COptionGroup> groups[5];
    OxObj::CPtr<Engine::Export::CExportParams> exportParams{new Engine::Export::CExportParams};
    CNotifySinks sinks;
};

// The root object: it owns the pages, options, language database and synthesizer. The plain
// pointers its getters return are borrowed and must not be used after the batch is gone.
class CBatch : public IBatch, public OxObj::CObject {
public:
    CBatch();
    ~CBatch() override;
    IBatchPages* GetPages() override { return pages.Get(); }
    IBatchOptions* GetOptions() override { return options.Get(); }
    ENGINE_RESERVED_BODY(2)
    ENGINE_RESERVED_BODY(3)
    ENGINE_RESERVED_BODY(4)
    void Bind(const OxObj::CUnicodeString& folder, DWORD flags) override;
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    void GetFolder(OxObj::CUnicodeString& out) const override { out = OxObj::CUnicodeString::FromUtf8(folder); }
    void Close() override;
    ENGINE_RESERVED_BODY(11)
    ILanguageDatabase* GetLanguageDatabase() override { return database.Get(); }
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    DWORD AddImages(const OxObj::CArray<OxObj::CUnicodeString>& paths, OxObj::CArray<OxObj::CPtr<IBatchPage>>& added,
                    IBatchAddImagesCallback* callback) override;
    ENGINE_RESERVED_BODY(18)
    ENGINE_RESERVED_BODY(19)
    ENGINE_RESERVED_BODY(20)
    ENGINE_RESERVED_BODY(21)
    ENGINE_RESERVED_BODY(22)
    ENGINE_RESERVED_BODY(23)
    ENGINE_RESERVED_BODY(24)
    void SetLockedPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& locked,
                        const OxObj::CArray<OxObj::CPtr<IBatchPage>>& unlocked) override;
    DWORD Recognize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchProcessCallback* callback) override;
    ENGINE_RESERVED_BODY(27)
    DWORD RecognizeForConversion(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, int reserved,
                                 IBatchProcessCallback* callback) override;
    ENGINE_RESERVED_BODY(29)
    ENGINE_RESERVED_BODY(30)
    ENGINE_RESERVED_BODY(31)
    ENGINE_RESERVED_BODY(32)
    ENGINE_RESERVED_BODY(33)
    IDocumentSynthesizer* GetSynthesizer() override;
    DWORD ProcessPageImages(int mode, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                            IBatchProcessCallback* callback) override;
    DWORD Export(int format, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, const OxObj::CUnicodeString& path,
                 IBatchExportCallback* callback) override;
    ENGINE_RESERVED_BODY(37)
    ENGINE_RESERVED_BODY(38)
    bool HasPendingWork() const override { return false; } // pages are written by no background step
    // Nothing to wait for, in keeping with HasPendingWork, which reports false.
    void FinishPendingWork() override {}
    ENGINE_RESERVED_BODY(41)
    ENGINE_RESERVED_BODY(42)
    ENGINE_RESERVED_BODY(43)
    ENGINE_RESERVED_BODY(44)
    ENGINE_RESERVED_BODY(45)
    ENGINE_RESERVED_BODY(46)
    ENGINE_RESERVED_BODY(47)
    ENGINE_RESERVED_BODY(48)
    ENGINE_RESERVED_BODY(49)
    void SetExportObject(OxObj::IObject* object) override { exportObject = OxObj::CPtr<OxObj::IObject>(object); }
    bool HasBackgroundWork() override { return false; }
    bool OnIdle(const OxObj::CUnicodeString&) override { return false; }

    // Returns the member itself, not a copy. The reference lasts as long as the batch, and a loop
    // over it must not change the locked pages on the way.
    const std::vector<OxObj::CPtr<IBatchPage>>& GetLockedPages() const { return lockedPages; }

private:
    enum TFileResult {
        FR_Added,   // every chosen page was added
        FR_Stopped, // the callback stopped the stage: the pages made so far were added
        FR_Failed   // the file could not be read (reported to the callback); nothing was added
    };
    // The pages go out through the last parameter, which leaves the return value free to tell how
    // the file ended.
    TFileResult AddFile(const OxObj::CUnicodeString& path, IBatchAddImagesCallback* callback,
                        OxObj::CArray<OxObj::CPtr<IBatchPage>>& added);

    // Made by its initializer, like the options, database and synthesizer, so the getters have an
    // object to return from construction on.
    OxObj::CPtr<CBatchPages> pages{new CBatchPages};
    OxObj::CPtr<CBatchOptions> options{new CBatchOptions};
    OxObj::CPtr<CLanguageDatabase> database{new CLanguageDatabase};
    OxObj::CPtr<OxObj::IObject> exportObject;
    OxObj::CPtr<Engine::Export::CDocumentSynthesizer> synthesizer{new Engine::Export::CDocumentSynthesizer};
    // Holds references of its own, so a locked page stays in memory even after the page list drops
    // it.
    std::vector<OxObj::CPtr<IBatchPage>> lockedPages;
    // Kept as UTF-8 and converted on each GetFolder call; empty at first.
    std::string folder;
};

} // namespace Engine
