// Builds the document page of a batch page from its layout blocks, in the
// layout's reading order (the order of the block list):
//   - text blocks become paragraphs (the host text's paragraphs and lines,
//     words split at spaces with the union of their characters' rectangles);
//   - table blocks become tables on their boundary grid, cell by cell;
//   - picture blocks become pictures cut from the page image;
//   - barcode blocks keep their read text.
// A born-digital page keeps its own words (from the PDF reader): each text
// block or cell takes the words whose centre lies inside it, and words in no
// block become paragraphs of their own; a block without any of them (a scan
// placed on the page) keeps its recognised text.
// Items side by side form the columns of one section; an item that spans
// columns, or cannot follow one, starts a new section. A picture's caption
// (the text blocks the layout marks as its caption, or a short block close
// above, below or beside it) follows or leads it in the reading order.
#pragma once

#include <memory>

#include "DocumentModel.h"
#include "PageInk.h"
#include "Engine/Batch.h"

namespace Engine::Export {

class CDocumentBuilder {
public:
    struct COptions {
        bool KeepPictures = true;
        // Pictures are anchored at their place on the page and captions and
        // side notes are placed in frames where they stand.
        bool KeepLayout = false;
        bool FindFaces = false; // the face of recognised text is looked for on the page image
        // With an index of the layout's blocks: that block alone is read, and
        // no words outside it (a copy of one area).
        int OnlyBlock = -1;
    };

    explicit CDocumentBuilder(bool keepPictures) { options.KeepPictures = keepPictures; }
    explicit CDocumentBuilder(const COptions& options) : options(options) {}

    // The page's document (its image read only for pictures, and for the
    // words whose measures the page does not keep).
    CDocPage Build(IBatchPage* page) const;
    // The same for a host page at a resolution; the words' measures are
    // taken from measures (may be null) where it holds them.
    CDocPage Build(IAnalysisPage* page, int resolution, const CWordMeasures* measures = nullptr) const;
    // What a build that finds faces measures of the recognised words of the
    // page's text blocks, and whether the page rules a box around each block,
    // measured on its image (of that resolution) now (a page with words of
    // its own has their faces from its fonts: only its boxes).
    static std::shared_ptr<CWordMeasures> MeasureWords(IAnalysisPage* page, int resolution);
    // The words read inside the pictures the layout of the page found, in
    // the languages of params (see EngineHost::ReadPictureWords).
    static std::vector<EngineHost::CPictureWord> ReadPictureWords(IAnalysisPage* page, IRecognizerParams* params);

private:
    COptions options;
};

} // namespace Engine::Export
