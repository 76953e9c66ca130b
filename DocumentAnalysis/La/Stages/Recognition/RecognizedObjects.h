#pragma once

// The page's recognised-objects cache: what text an image object says,
// answered through the host's recogniser and remembered for the page. A
// question about an object whose area an earlier answer covers is served from
// that answer (cut down to the words inside the object when needed);
// otherwise the object's area is recognised alone and the answer stored.

#include "Host/Params.h"
#include "Host/Text.h"
#include "OxObj/Array.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Session/LAProgressMonitor.h"

class CRecognizedObjects : public IStoreRecognizedObjects {
public:
    explicit CRecognizedObjects(CImagesAndObjectsStore& store);

    // The text of the object of rect (extraction coordinates). Only the first
    // caller's parameters are used, for the store's whole life; data is the
    // page's preprocessing data, handed to the recognition. A recognition
    // stopped by the caller's callback gives its partial text, is not stored,
    // and sets 0x2 in resultFlags (when given).
    OxObj::CPtr<IRecognizerText> GetRecognizedText(const CRectangularArea& rect, IRecognizerParams* params,
                                                   CImagePreprocessingData* data, bool inverted,
                                                   int* resultFlags = nullptr) override;
    int GetEntryCount() const { return entries.Size(); }
    // The progress range of the recognitions (default: no callback, silent).
    void SetProgressRange(const CProgressRange& range) { progress = range; }

private:
    struct CEntry {
        CRectangularArea rect;
        OxObj::CPtr<IRecognizerText> text;
    };

    CImagesAndObjectsStore& store;
    OxObj::CArray<CEntry> entries;
    OxObj::CPtr<IRecognizerParams> params;
    CProgressRange progress;

    int FindEntry(const CRectangularArea& rect);
    OxObj::CRect GetPageRect(const CRectangularArea& rect) const;
    OxObj::CPtr<IRecognizerText> RecognizeObject(const CRectangularArea& rect, IRecognizerParams* givenParams,
                                                 CImagePreprocessingData* data, bool inverted, bool& stopped);
};

// Gives every images-and-objects store a CRecognizedObjects as its
// recognised-objects cache (CImagesAndObjectsStore::GetRecognizedText).
// Called once at start-up.
void ConnectRecognizedObjects();
