// "Engine:Batch": pages read from PDF files, options and the working folder.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "Export/DocumentSynthesizer.h"
#include "BatchOptions.h"
#include "BatchPages.h"
#include "LanguagesImpl.h"
#include "PageCache.h"

namespace Engine {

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
    DWORD RecognizeForConversion(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, int exportFormat,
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

    // Whether a view holds the page locked. Asked by the page cache on any
    // thread (a recognise worker's render may let another page go).
    bool IsPageLocked(const IBatchPage* page) const;
    // The rendered pages the batch keeps (see CBatchPage::RenderPage).
    CPageCache& GetPageCache() { return cache; }

private:
    enum TFileResult {
        FR_Added,   // every chosen page was added
        FR_Stopped, // the callback stopped the stage: the pages made so far were added
        FR_Missing, // the file holds fewer pages than it claims: those it holds were added (reported)
        FR_Failed   // the file could not be read (reported to the callback); nothing was added
    };
    TFileResult AddFile(const OxObj::CUnicodeString& path, IBatchAddImagesCallback* callback,
                        OxObj::CArray<OxObj::CPtr<IBatchPage>>& added);

    OxObj::CPtr<CBatchPages> pages{new CBatchPages};
    OxObj::CPtr<CBatchOptions> options{new CBatchOptions};
    OxObj::CPtr<CLanguageDatabase> database{new CLanguageDatabase};
    OxObj::CPtr<OxObj::IObject> exportObject;
    OxObj::CPtr<Engine::Export::CDocumentSynthesizer> synthesizer{new Engine::Export::CDocumentSynthesizer};
    mutable std::mutex lockedPagesLock; // guards lockedPages
    std::vector<OxObj::CPtr<IBatchPage>> lockedPages;
    CPageCache cache;
    std::string folder;
};

} // namespace Engine
