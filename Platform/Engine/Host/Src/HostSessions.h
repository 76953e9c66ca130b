// The sessions of the host: the scripted text recogniser, the text
// synthesizer, the scripted barcode reader and the check-mark reader.
#pragma once

#include <set>

#include "Host/Sessions.h"

namespace EngineHost {

class CScriptedRecognizerSession : public CBinaryAttributesImpl<IRecognizerSession> {
public:
    DWORD Install(IRecognizerParams* params) override;
    void ReleaseParams(DWORD handle, int count) override;
    DWORD Recognize(IRecognizerBlock** blocks, int count, IRecognizerCallback* callback, HWND mainWindow,
                    IPageObjectSource* objects) override;
    void RecognizeLetter(Image::IImage* image, DWORD flags, OxObj::CArray<CLetterVariant>& variants) override;
    DWORD TranslateValue(DWORD value) override;
    int GetInstalledCount() const override { return static_cast<int>(installed.size()); }
    bool IsInstalled(DWORD handle) const override { return installed.count(handle) != 0; }
    void Flush() override {}

private:
    void FillBlock(IRecognizerBlock* block);

    std::set<DWORD> installed;
    DWORD nextHandle = 1;
};

class CTypographicRecognizerInfo : public IRecognizerInfo {
public:
    void GetCharStrings(int textType, DWORD flags, WCHAR code,
                        OxObj::CArray<OxObj::CUnicodeString>& strings) const override;
};

// Synthesis here writes each recognised block's text into the text object
// of its layout block or cell (lines of characters with their rectangles in
// page coordinates) and marks the block done.
class CTextSynthezer : public ITextSynthezer {
public:
    void Synthesize(IAnalysisPage* page, ISynthesisBlock** blocks, int count, IPageSynthesisParams* params,
                    ISynthesisProcessingCallback* callback) override;
};

class CScriptedBarcodeSession : public Barcodes::IBarcodeRecognizerSession {
public:
    void Run(Barcodes::IBarcodeText** texts, int count, Barcodes::IBarcodeRecognizerCallback* callback) override;
};

// Reads check marks from their pixels: a mark is checked (state 1) when at
// least a tenth of the inner part of its rectangle (a fifth cut from each
// side, which leaves out the box's frame) is black, otherwise not checked
// (state 2). In a group of selection mode 1 only the blackest such mark is
// checked; a group's maximum keeps the blackest that many.
class CCheckmarkSession : public ICheckmarkRecognizerSession {
public:
    void Run(IGroupCheckmarkBlock** groups, int groupCount, ICheckmarkBlock** singles, int singleCount,
             ICheckmarkRecognitionCallback* callback) override;

    // The black share of the mark's inner part, in thousandths.
    static int InkOf(ICheckmarkBlock* mark);
};

} // namespace EngineHost
