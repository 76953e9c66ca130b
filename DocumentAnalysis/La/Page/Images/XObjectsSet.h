#pragma once

// The page's own objects as the host supplies them (text words, raster, shading and
// vector images, black, dotted and gradient separators, annotations and unknown
// objects), turned into image objects of a store's extracted objects: words attached
// to the ink they cover (black or white), tightened to it, and separators.

#include <memory>
#include <vector>

#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/XObject.h"
#include "Core/Objects/XTextObject.h"
#include "Core/Objects/XVectorImage.h"
#include "Core/Regions/RegionN.h"

class CXObjectsSet {
public:
    template <class T>
    using TRecords = std::vector<std::unique_ptr<T>>;

    CXObjectsSet();
    CXObjectsSet(const CXObjectsSet&) = delete;
    CXObjectsSet& operator=(const CXObjectsSet&) = delete;

    int UniqueId() const { return uniqueId; }
    int Value() const { return value; }
    void SetValue(int newValue) { value = newValue; }

    TRecords<CXTextObject> TextWords;
    TRecords<CXRasterImage> RasterImages;
    TRecords<CXObject> ShadingImages;
    TRecords<CXVectorImage> VectorImages;
    // The separator images cut from the vector images.
    TRecords<CXVectorImage> BlackSeparators;
    TRecords<CXVectorImage> DottedSeparators;
    TRecords<CXVectorImage> GradientSeparators;
    TRecords<CXObject> Annotations;
    TRecords<CXObject> UnknownObjects;

    // A text record is usable with a rotation code 0 to 3 and no suspicious mark.
    static bool IsUsable(const CXTextObject& word);
    bool HasNoUsableTextObjects() const;
    // The unusable words, the gradient separators meeting them, and every image,
    // annotation and unknown object.
    void BuildRegion(Rgn::CRegion& region) const;
    // The target's records are freed; it takes over this set's records and value and
    // keeps its id. Moving a set onto itself changes nothing.
    void MoveTo(CXObjectsSet& target);

    // Turns the records into objects of the store's extracted objects: words and
    // raster images first, separators second.
    void ApplyToStore(CImagesAndObjectsStore& store) const;

    // The supplied rectangle in the extraction image of the store; false when it
    // maps to nothing.
    static bool MapToExtraction(const CImagesAndObjectsStore& store, const CRectangularArea& rect,
                                CRectangularArea& mapped);

private:
    int uniqueId;
    int value = -1;

    void ApplyWordsAndImages(CImagesAndObjectsStore& store) const;
    void ApplySeparators(CImagesAndObjectsStore& store) const;
};

// Words over ink: each word collects the black and white objects more than nine
// tenths inside it; black words, white words (flag bit 0) and undecided ones are
// sorted out, and the collected objects are deleted from their lists.
void AttachSuppliedWords(CImageObjectList& words, CImageObjectList& blackObjects, CImageObjectList& whiteObjects,
                         const CImageObjectList& invertedZones, CImageObjectList& confirmed, CImageObjectList& white,
                         CImageObjectList& undecided);
