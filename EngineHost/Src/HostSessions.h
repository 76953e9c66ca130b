// Sessions of the host: the typographic information on recognised
// characters, the text synthesizer and the check-mark reader.
#pragma once

#include "Host/Sessions.h"

namespace EngineHost {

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
