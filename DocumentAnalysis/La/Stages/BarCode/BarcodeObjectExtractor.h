// The one entry through which the library finds and reads the barcodes of a
// prepared page: the barcode locators connected to it run in their order
// (one-dimensional bars and patch codes, PDF417, square two-dimensional
// codes), each finding candidate areas and having them read by the host's
// barcode recogniser; readings of one barcode by several locators are reduced
// to one, and every surviving reading becomes a barcode object of the page
// interpretation.
//
// The locators are stages of their own, connected at start-up through
// ConnectBarcodeLocators; with none connected the extractor finds nothing and
// says so (HasLocators), so that an operation can report the missing stage.
#pragma once

#include <memory>
#include <vector>

#include "Host/Params.h"
#include "Page/Interpretation/BarcodeDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/BarcodeText.h"

// A candidate of a locator: its rectangle in the extraction coordinates of the
// page's objects and the host's reading of it.
struct CBarcodeCandidate {
    CRectangularArea Rect;
    OxObj::CPtr<Barcodes::CBarcodeText> Text;
};
using CBarcodeCandidateArray = OxObj::CArray<CBarcodeCandidate>;

// A barcode locator: empties the output, then appends the barcodes it found
// and had read; it returns at once when the parameters' mask asks for none of
// its kinds. The minimum size (extraction pixels, -1 none) may filter them.
class IBarcodeExtractor {
public:
    virtual ~IBarcodeExtractor() = default;
    virtual void Extract(CImagesAndObjectsStore& store, CImagePreprocessingData* data, IBarcodeParameters* params,
                         CBarcodeCandidateArray& output, int minimumSize) = 0;
};

using TBarcodeLocatorFactory = std::unique_ptr<IBarcodeExtractor> (*)();

// The locators, in the order they run; an empty list disconnects them.
void ConnectBarcodeLocators(const std::vector<TBarcodeLocatorFactory>& locators);
bool HasBarcodeLocators();

// A located barcode as the page interpretation holds it.
class CLocatedBarcodeText : public CLocatedBarcode {
public:
    explicit CLocatedBarcodeText(Barcodes::CBarcodeText* text) : text(text) {}
    Barcodes::CBarcodeText* GetBarcodeText() const override { return text.Get(); }

private:
    OxObj::CPtr<Barcodes::CBarcodeText> text;
};

class CBarcodeObjectExtractor {
public:
    // The page's store and preprocessing data, borrowed.
    CBarcodeObjectExtractor(CImagesAndObjectsStore& store, CImagePreprocessingData* data);

    // Empties the output and fills it with one new barcode object per kept
    // reading, in the order of the merged candidates. Null parameters:
    // internal error "BarcodeObjectExtractor" 40, nothing found.
    void ExtractBarcodes(IBarcodeParameters* params, OxObj::CPointerArray<CBarcodeDocumentModelObject>& output,
                         int minimumSize);

private:
    CImagesAndObjectsStore& store;
    CImagePreprocessingData* data;
};

// Of every two readings whose page rectangles overlap by more than half of the
// smaller, one is dropped: normally the smaller (the later one when the areas
// are equal); the larger when its characters read badly (quality below 50) and
// the smaller's did not.
void RemoveOverlappingBarcodes(CBarcodeCandidateArray& candidates);
// One barcode object per candidate with a rectangle and a reading.
void CreateBarcodeModelObjects(const CBarcodeCandidateArray& candidates,
                               OxObj::CPointerArray<CBarcodeDocumentModelObject>& output);
