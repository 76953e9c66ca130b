// The callbacks the caller hands the batch stages. The engine calls them
// synchronously on the caller's thread.
#pragma once

#include "OxObj/AnsiString.h"
#include "OxObj/BitSet.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

class IBatchPage;

class IBatchBaseCallback : public virtual OxObj::IObject {
public:
    virtual void Pump() = 0;     // slot 0: lets the user interface breathe
    virtual bool Continue() = 0; // slot 1: false stops the stage
    virtual void Reserved() = 0; // slot 2: nothing
    virtual void Wake() = 0;     // slot 3: asks for idle processing
};

// Answers of IBatchAddImagesCallback::RequestPassword.
enum TPasswordAnswer {
    PA_Given = 0,   // the out password holds the answer
    PA_NoAnswer = 3 // no password is known: the file is dropped
};

class IBatchAddImagesCallback : public IBatchBaseCallback {
public:
    virtual void OnProgress(int filesDone, int filesLeft) = 0; // slot 4 (own 0)
    // slot 5 (own 1): the file could not be added; text is the engine's reason.
    virtual void OnError(const OxObj::CUnicodeString& path, int reserved, const OxObj::CUnicodeString& text) = 0;
    // slot 6 (own 2): a password for the file; answers TPasswordAnswer.
    virtual int RequestPassword(const OxObj::CUnicodeString& path, OxObj::CString& password) = 0;
    // slot 7 (own 3): the pages of the file to add (bits 0..pageCount-1).
    virtual void ChoosePages(const OxObj::CUnicodeString& path, int reserved, int pageCount,
                             OxObj::CDynamicBitSet& pages) = 0;
};

class IBatchProcessCallback : public IBatchBaseCallback {
public:
    virtual void OnPageCounts(int done, int left) = 0; // slot 4
    virtual int ShowMessageBox(int reserved, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                               UINT flags) = 0; // slot 5
    // slot 6: severity 0-1 warning, 2-3 error (3 stops); kind 0-8.
    virtual void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) = 0;
    virtual void OnPageStarted(IBatchPage* page) = 0;                            // slot 7
    virtual bool OnPageFinished(IBatchPage* page) = 0;                           // slot 8
    virtual void OnPageAreaChanged(IBatchPage* page, int first, int second) = 0; // slot 9
    virtual void OnPagePercent(IBatchPage* page, int percent) = 0;               // slot 10: 0-100
    virtual bool RotateSourcePage(IBatchPage* page, const OxObj::CUnicodeString& sourcePath,
                                  const OxObj::CString& password, bool counterClockwise) = 0; // slot 11
};

// What a conversion's recognition also tells a callback that has this face:
// each page the stage is done with (recognised, or failed alone), on the
// calling thread and in the pages' order, after the stage has let its images
// go. The workers go on with the later pages meanwhile, so the caller may
// write the results of pages whose file is complete; it must not touch a
// later page. hasBlocks: the page holds recognised blocks.
class IConvertedPageCallback {
public:
    virtual void OnPageConverted(IBatchPage* page, bool hasBlocks) = 0; // slot 0

protected:
    ~IConvertedPageCallback() = default;
};

class IDocumentSynthesizerCallback : public IBatchBaseCallback {
public:
    virtual void OnProgress(int percent) = 0;                                    // slot 4
    virtual void OnMessage(const OxObj::CUnicodeString& text, int severity) = 0; // slot 5
};

class IBatchExportCallback : public virtual OxObj::IObject {
public:
    virtual int Query() = 0;                                                     // slot 0
    virtual bool PumpAndContinue() = 0;                                          // slot 1
    virtual void Reserved2() = 0;                                                // slot 2
    virtual void OnProgress(int percent) = 0;                                    // slot 3
    virtual void Reserved4() = 0;                                                // slot 4
    virtual void OnMessage(const OxObj::CUnicodeString& text, bool isError) = 0; // slot 5
    virtual bool MayOverwrite() = 0;                                             // slot 6
    virtual void Reserved7() = 0;                                                // slot 7
    virtual void Reserved8() = 0;                                                // slot 8
};

class IDocumentSynthesizer : public virtual OxObj::IObject {
public:
    // slot 0: synthesises the pages; returns a result word (TBatchResult).
    virtual DWORD Synthesize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                             IDocumentSynthesizerCallback* callback) = 0;
};
