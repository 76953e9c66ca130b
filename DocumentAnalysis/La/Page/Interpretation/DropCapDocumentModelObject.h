#pragma once

// The drop cap of a paragraph (kind 1): its letter image objects (not owned) and
// the union of their rectangles.

#include "Page/Interpretation/DocumentModelObject.h"
#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

class CDropCapDocumentModelObject : public CDocumentModelObject {
public:
    // A new drop cap over the letters in array order; its rectangle is their union.
    static CDropCapDocumentModelObject* Create(const OxObj::CArray<CImageObject*>& letters);

    const OxObj::CInlineBufferArray<CImageObject*, 1>& Letters() const { return letters; }
    CQuality Quality() const { return quality; }
    // Whether the cap is one letter over a few lines of text of the line step given:
    // few objects (a letter with its accent, or broken once; a picture's pieces are
    // more), no taller than the lines a drop cap spans (most over two or three; a
    // picture at a column's edge that the line building took for one is taller).
    bool IsLetterSized(int lineStep) const;
    void SetQuality(CQuality value) { quality = value; }

private:
    CDropCapDocumentModelObject();

    CQuality quality;
    OxObj::CInlineBufferArray<CImageObject*, 1> letters;
};
