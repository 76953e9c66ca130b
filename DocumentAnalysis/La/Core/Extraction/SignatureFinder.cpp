#include "Core/Extraction/SignatureFinder.h"

#include <algorithm>
#include <cstdint>

#include "Core/Objects/AbstractObjectBuilder.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "UnSup/Quality.h"
#include "UnSup/ShortRegion.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// More big objects than this: the page is full of graphics, not a letter.
const int maximumBigObjects = 50;
// More objects than this would make the neighbour scans of the builder too costly.
const int maximumObjects = 500;
// A big object is less than this many letter heights high.
const int bigObjectHeightInLetters = 10;
// The band around a big object reaches at most this many letter heights.
const int bandMarginInLetters = 2;
// Height of a signature stroke in letter heights: one for a certain non-letter, up
// to this many for a certain letter.
const int strokeHeightInLetters = 4;
// A joined mark at least this many letter heights wide is written, and is a
// stroke from this many letter heights up, however much it looks like a letter.
const int writtenWordWidthInLetters = 8;
const int writtenWordHeightInLetters = 3;
// The tolerance of the first pass: the letter height divided by the letter quality
// mapped onto [256, 1024] of 1024.
const int firstPassLowQuality = 256;

bool IsSimpleKind(const CImageObject& object) {
    return object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple;
}

const CWordImageObject& AsWord(const CImageObject& object) { return static_cast<const CWordImageObject&>(object); }

// The height above which a simple object may be a signature stroke. One joined
// mark as wide as a written word is no letter and no printed word (printed words
// break into letters): it is a name written in one stroke, and may stand lower
// than the tallest letter-like marks.
int StrokeHeightThreshold(const CImageObject& object, int letterHeight) {
    const int upper = object.Width() >= writtenWordWidthInLetters * letterHeight ? writtenWordHeightInLetters
                                                                                 : strokeHeightInLetters;
    return CQuality::Interpolate(letterHeight, upper * letterHeight, AsWord(object).GetLetterQuality());
}

bool OverlapVertically(const CImageObject& a, const CImageObject& b) { return a.top < b.bottom && b.top < a.bottom; }

// Grows the signature seeds of a list: a seed absorbs the elements that overlap it
// vertically and come horizontally near it.
class CSignatureBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    CSignatureBuilder(CImageObjectList& list, int letterHeight, bool isSecondPass)
        : CAbstractObjectBuilder<CImageObject>(list), letterHeight(letterHeight), isSecondPass(isSecondPass) {}

    bool IsSeed(const CImageObject* element) const override {
        return element->Kind() == IOK_NonRectangularSimple &&
               element->Height() > StrokeHeightThreshold(*element, letterHeight);
    }

    bool TryMerge(CImageObject*& seed, CImageObject* element) override {
        const int tolerance = MergeTolerance(*seed, *element);
        if (seed->left - tolerance < element->right && element->left < seed->right + tolerance &&
            OverlapVertically(*seed, *element)) {
            seed->AbsorbAndDelete(element);
            return true;
        }
        return false;
    }

    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return IsInRange(*seed, *element);
    }

    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return IsInRange(*seed, *element);
    }

private:
    int letterHeight;
    bool isSecondPass;

    static bool IsInRange(const CImageObject& seed, const CImageObject& element) {
        return OverlapVertically(seed, element);
    }

    // Second pass: two thirds of the summed heights. First pass: one letter height for
    // a certain letter up to four for a certain non-letter.
    int MergeTolerance(const CImageObject& seed, const CImageObject& element) const {
        if (isSecondPass) {
            return (2 * (seed.Height() + element.Height())) / 3;
        }
        const int divisor =
                CQuality::Interpolate(firstPassLowQuality, CQuality::Maximum, AsWord(element).GetLetterQuality());
        return letterHeight * CQuality::Maximum / divisor;
    }
};

} // namespace

CSignatureFinder::CSignatureFinder(CExtractedImageObjects* extractedObjects, int letterHeight,
                                   const OxObj::rational& densityLimit, const CRectangularArea& searchRect,
                                   const Rgn::CRegion& excludedRegion)
    : extractedObjects(extractedObjects), letterHeight(letterHeight), densityLimit(densityLimit),
      searchRect(searchRect), excludedRegion(excludedRegion) {}

bool CSignatureFinder::IsCandidate(const CImageObject* object) const {
    OX_ASSERT(object != nullptr);
    if (!IsSimpleKind(*object)) {
        return false;
    }
    if (object->Height() <= StrokeHeightThreshold(*object, letterHeight)) {
        return false;
    }
    // Sparse: black pixels < width x height x density, compared exactly.
    const std::int64_t blackPixels = static_cast<const CSimpleImageObject*>(object)->Statistics().blackPixels;
    const std::int64_t area = static_cast<std::int64_t>(object->Width()) * object->Height();
    return blackPixels * densityLimit.denominator < area * densityLimit.numerator;
}

bool CSignatureFinder::IsInsideSearchRect(const CImageObject& object) const {
    return searchRect.ContainsWithTolerance(object.Rect(), 0, 0);
}

bool CSignatureFinder::IsExcluded(const CImageObject& object) const {
    return excludedRegion.ContainsRect(object.Rect().ToRect());
}

void CSignatureFinder::FindObjectsInRect(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& found) const {
    extractedObjects->FindObjectsInRect(rect, found);
    // A stroke that touches a rule (the line a signature stands on) or that the
    // classifier found no letter in was set aside as noise by the extraction: a
    // signature is just such a stroke.
    for (CImageObject* object = extractedObjects->Noise().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(rect)) {
            found.Add(object);
        }
    }
}

void CSignatureFinder::CollectBigObjects(CImageObjectList& big) const {
    OxObj::CArray<CImageObject*> found;
    FindObjectsInRect(searchRect, found);
    for (const CImageObject* object : found) {
        if (!IsInsideSearchRect(*object) || !IsCandidate(object) ||
            object->Height() >= bigObjectHeightInLetters * letterHeight || IsExcluded(*object)) {
            continue;
        }
        CNonRectangularSimpleImageObject* seed = new CNonRectangularSimpleImageObject();
        seed->AbsorbAndDelete(object->Clone(false));
        big.AddLast(seed);
    }
}

bool CSignatureFinder::IsBandObject(const CImageObject& object, int bandTop, int bandBottom) const {
    return IsInsideSearchRect(object) && object.top + letterHeight < bandBottom &&
           object.bottom - letterHeight > bandTop && object.Height() <= bandBottom - bandTop && !IsExcluded(object);
}

void CSignatureFinder::CollectBandObjects(CImageObjectList& list) const {
    CShortRegion bands;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const int margin = std::min(object->Height(), bandMarginInLetters * letterHeight);
        bands.AddRect(
                CRectangularArea(searchRect.left, object->top - margin, searchRect.right, object->bottom + margin));
    }
    CImageObjectList copies;
    for (const CRectangularArea& band : bands.Rects()) {
        OxObj::CArray<CImageObject*> found;
        FindObjectsInRect(band, found);
        for (const CImageObject* object : found) {
            if (!IsBandObject(*object, band.top, band.bottom)) {
                continue;
            }
            if (IsSimpleKind(*object)) {
                copies.AddLast(object->Clone(false));
            } else if (object->Kind() == IOK_BlackSeparator) {
                CSimpleImageObject* stroke = new CSimpleImageObject();
                stroke->SetRect(object->Rect());
                stroke->SetStatistics(static_cast<const CBlackSeparatorImageObject*>(object)->Statistics());
                copies.AddLast(stroke);
            }
        }
    }
    list.AddListLast(copies);
}

void CSignatureFinder::RemoveDuplicates(CImageObjectList& list) {
    CImageObject* object = list.First();
    while (object != nullptr) {
        CImageObject* successor = CImageObjectList::Next(object);
        if (successor == nullptr) {
            break;
        }
        Rgn::CRegion objectShape;
        Rgn::CRegion successorShape;
        object->GetRegion(objectShape);
        successor->GetRegion(successorShape);
        if (!objectShape.IsEqual(successorShape)) {
            object = successor;
            continue;
        }
        OX_ASSERT(IsSimpleKind(*object) && IsSimpleKind(*successor));
        if (successor->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple) {
            delete successor;
        } else {
            delete object;
            object = successor;
        }
    }
}

void CSignatureFinder::RemoveUnlikely(CImageObjectList& list) const {
    const int widestSignature = searchRect.Width() / 2;
    CImageObject* object = list.First();
    while (object != nullptr) {
        CImageObject* next = CImageObjectList::Next(object);
        if (!IsCandidate(object) || object->Width() > widestSignature) {
            delete object;
        }
        object = next;
    }
}

void CSignatureFinder::Find(CImageObjectList& signatures) const {
    signatures.DeleteAll();
    if (!extractedObjects->IsObjectsMapBuilt()) {
        extractedObjects->BuildObjectsMap();
    }
    CImageObjectList list;
    CollectBigObjects(list);
    if (list.NumberOfChildren() > maximumBigObjects) {
        return;
    }
    CollectBandObjects(list);
    OxObj::SortListByComparator(list, [](const CImageObject* a, const CImageObject* b) {
        return CRectangularArea::CompareByPosition(true)(*a, *b);
    });
    RemoveDuplicates(list);
    if (list.NumberOfChildren() > maximumObjects) {
        return;
    }
    CSignatureBuilder(list, letterHeight, false).Build();
    RemoveUnlikely(list);
    CSignatureBuilder(list, letterHeight, true).Build();
    signatures.AddListLast(list);
}
