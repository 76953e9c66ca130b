/*
 * Merges objects the host already knows about into those extracted from the page image.
 * ApplyToStore runs two steps on one store, words and rasters first and separators second, and
 * both bring page rectangles to extraction pixels through MapToExtraction. A word goes from text
 * record to image object, is sorted by AttachSuppliedWords according to the ink it covers, is
 * tightened to that ink, and ends in the store's black or white list. Objects change lists by
 * pointer, so the store's object maps are reset around those changes. BuildRegion and MoveTo work
 * on the records alone and need no store.
 */
#include "Page/Images/XObjectsSet.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Core/RunLength/ImageReader.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

// Each thread has its own generator, so nothing here keeps the ids of sets made on different
// threads apart.
thread_local CUniqueIdGenerator suppliedSetIds;

constexpr std::uint32_t whiteWordFlag = 0x1;

template <class T>
void UniteRects(const CXObjectsSet::TRecords<T>& records, Rgn::CRegion& region) {
    for (const auto& record : records) {
        const CRectangularArea rect = record->GetRect();
        if (!rect.IsEmpty()) {
            region.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
        }
    }
}

// The product is formed in 64 bits before the division. Together with CeilScaled this rounds a
// rectangle outwards: 10 scaled by 150 / 400 is 3.75, giving 3 here and 4 there.
int FloorScaled(int value, int numerator, int denominator) {
    return static_cast<int>(DivideFloor(static_cast<std::int64_t>(value) * numerator, denominator));
}

int CeilScaled(int value, int numerator, int denominator) {
    // The ceiling is the negated floor of the negated value, which also holds for negative
    // coordinates.
    return -static_cast<int>(DivideFloor(-static_cast<std::int64_t>(value) * numerator, denominator));
}

// The area of the objects of the map meeting the word and lying more than nine tenths
// inside it; they become owned by the word.
int CollectInside(const CObjectsMap<CImageObject>& map, CImageObject& word) {
    OxObj::CArray<CImageObject*> found;
    map.FindObjects(word.Rect().ToRect(), found);
    int area = 0;
    for (CImageObject* object : found) {
        const int inside = object->GetIntersectionArea(word.Rect());
        // An object of area 100 needs more than 90 inside the word: 91 gives 900 against 910 and
        // is taken, 90 gives 900 against 900 and is skipped.
        if (inside <= 0 || 9 * object->GetArea() >= 10 * inside) {
            continue;
        }
        object->SetOwner(&word);
        area += object->GetArea();
    }
    return area;
}

void BuildMap(CImageObjectList& objects, const CRectangularArea& bounds, CObjectsMap<CImageObject>& map) {
    for (CImageObject* object = objects.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Owners left from earlier work are cleared on every object, even those outside bounds,
        // because DeleteOwned later deletes whatever has an owner.
        object->SetOwner(nullptr);
        if (object->Rect().Intersects(bounds)) {
            map.AddObject(object);
        }
    }
    map.Build(bounds.ToRect());
}

void DeleteOwned(CImageObjectList& objects) {
    CImageObject* object = objects.First();
    while (object != nullptr) {
        // The next object is read before the current one is detached and deleted, as the link is
        // gone afterwards.
        CImageObject* next = CImageObjectList::Next(object);
        if (object->Owner() != nullptr) {
            object->Detach();
            delete object;
        }
        object = next;
    }
}

// The ink of the whole analysed page at the extraction's reduction. The store's
// own binarised image holds only the region left to the image analysis (on a
// page of reliable own words next to nothing), while the words are fitted to the
// ink wherever they stand.
OxObj::CPtr<CRLEImageBody> ReducedPageImage(const CImagesAndObjectsStore& store) {
    Image::IImage* image = store.GetImageDocument()->GetImage();
    OxObj::CArray<OxObj::CRect> whole;
    whole.Add(OxObj::CRect(0, 0, image->GetInfo()->GetWidth(), image->GetInfo()->GetHeight()));
    return CImageReader::Read(image, whole, 0, store.GetReductionPower());
}

// Each word's rectangle becomes the union of the components it holds, within the old one.
void FitWords(CImageObjectList& words, const OxObj::CPtr<CRLEImageBody>& image, int resolution) {
    if (words.IsEmpty()) {
        return;
    }
    CConnectedComponentList components;
    CRLSAExtractor(image, resolution, false).ExtractComponents(components);
    CImageObjectList boxes;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        // Components are wrapped as image objects, carrying just their rectangles, because the map
        // indexes image objects.
        boxes.AddLast(new CAnchorImageObject(node->payload->Rect()));
    }
    CObjectsMap<CImageObject> map;
    for (CImageObject* box = boxes.First(); box != nullptr; box = CImageObjectList::Next(box)) {
        map.AddObject(box);
    }
    map.Build(OxObj::CRect(0, 0, image->Width(), image->Height()));
    // Two points are about 4 pixels at 150 dpi. Ink that only grazes this outer margin of a word
    // may belong to a neighbour.
    const int shrink = PointsToPixels(2, resolution);
    for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        CRectangularArea inner = word->Rect();
        inner.Inflate(-shrink, -shrink);
        OxObj::CArray<CImageObject*> found;
        map.FindObjects(word->Rect().ToRect(), found);
        CRectangularArea ink;
        for (CImageObject* box : found) {
            // A box counts when it reaches the word's core or has at least a quarter of its area
            // in the word: 10 of 40 is enough, 9 is not. For a word too small to have a core, the
            // quarter rule decides alone.
            const bool belongs = (!inner.IsEmpty() && box->Rect().Intersects(inner)) ||
                                 4 * box->Rect().GetIntersectionArea(word->Rect(), 0, 0) >= box->Rect().Area();
            if (belongs) {
                ink = CRectangularArea::UnionOf(ink, box->Rect());
            }
        }
        // The union may reach past the supplied rectangle, so it is cut back to it. A word to
        // which no box belongs ends up empty, and DeleteEmpty removes it later.
        word->SetRect(CRectangularArea::IntersectionOf(ink, word->Rect()));
    }
}

void DeleteEmpty(CImageObjectList& words) {
    CImageObject* word = words.First();
    while (word != nullptr) {
        CImageObject* next = CImageObjectList::Next(word);
        if (word->Rect().IsEmpty()) {
            word->Detach();
            delete word;
        }
        word = next;
    }
}

template <class T>
T* SeparatorOf(const CRectangularArea& rect) {
    T* separator = new T();
    separator->SetRect(rect);
    separator->SetQuality(CQuality::Maximum);
    // A square does not get the vertical flag. The flag is added to those the new separator
    // already has, and the caller takes over the object.
    if (rect.Height() > rect.Width()) {
        separator->SetFlags(separator->Flags() | ImageObjectVerticalFlag);
    }
    return separator;
}

} // namespace

CXObjectsSet::CXObjectsSet() : uniqueId(suppliedSetIds.GetNextId()) {}

bool CXObjectsSet::IsUsable(const CXTextObject& word) {
    return word.Direction() >= 0 && word.Direction() <= 3 && !word.IsSuspicious();
}

bool CXObjectsSet::HasNoUsableTextObjects() const {
    // A set without text words gives true as well.
    return std::none_of(TextWords.begin(), TextWords.end(), [](const auto& word) { return IsUsable(*word); });
}

void CXObjectsSet::BuildRegion(Rgn::CRegion& region) const {
    region = Rgn::CRegion();
    for (const auto& word : TextWords) {
        const CRectangularArea rect = word->GetRect();
        if (!IsUsable(*word) && !rect.IsEmpty()) {
            region.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
        }
    }
    for (const auto& gradient : GradientSeparators) {
        const CRectangularArea rect = gradient->GetRect();
        // The test is against the region built so far, so this loop must follow the one over the
        // words. A gradient taken here enlarges the region, and a later gradient that touches only
        // that one is then taken too, while an earlier one would not be.
        if (!rect.IsEmpty() && region.IntersectsRect(rect.ToRect())) {
            region.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
        }
    }
    UniteRects(RasterImages, region);
    UniteRects(ShadingImages, region);
    UniteRects(VectorImages, region);
    UniteRects(Annotations, region);
    UniteRects(UnknownObjects, region);
}

void CXObjectsSet::MoveTo(CXObjectsSet& target) {
    // Without this test the clearing below would discard all records of a set moved onto itself.
    if (&target == this) {
        return;
    }
    target.value = value;
    target.TextWords = std::move(TextWords);
    target.RasterImages = std::move(RasterImages);
    target.ShadingImages = std::move(ShadingImages);
    target.VectorImages = std::move(VectorImages);
    target.BlackSeparators = std::move(BlackSeparators);
    target.DottedSeparators = std::move(DottedSeparators);
    target.GradientSeparators = std::move(GradientSeparators);
    target.Annotations = std::move(Annotations);
    target.UnknownObjects = std::move(UnknownObjects);
    // Clearing guarantees empty lists here, since the standard library leaves a moved-from vector
    // in an unspecified state. This set keeps its id and value.
    RasterImages.clear();
    ShadingImages.clear();
    VectorImages.clear();
    BlackSeparators.clear();
    DottedSeparators.clear();
    GradientSeparators.clear();
    Annotations.clear();
    UnknownObjects.clear();
    TextWords.clear();
}

bool CXObjectsSet::MapToExtraction(const CImagesAndObjectsStore& store, const CRectangularArea& rect,
                                   CRectangularArea& mapped) {
    if (rect.IsEmpty()) {
        return false;
    }
    OxObj::CRect r = rect.ToRect();
    store.RectFromPage(r);
    const int e = store.GetExtractedObjects().ExtractionResolution();
    const int image = store.GetImageView().GetResolution();
    // Rounding outwards keeps thin objects from vanishing: with an image at 300 dpi and extraction
    // at 150, 101 to 203 becomes 50 to 102, and 101 to 102 still becomes 50 to 51. On failure
    // mapped is left as it was.
    const int left = FloorScaled(r.left, e, image), top = FloorScaled(r.top, e, image);
    const int right = CeilScaled(r.right, e, image), bottom = CeilScaled(r.bottom, e, image);
    if (left >= right || top >= bottom) {
        return false;
    }
    mapped = CRectangularArea(left, top, right, bottom);
    return true;
}

void AttachSuppliedWords(CImageObjectList& words, CImageObjectList& blackObjects, CImageObjectList& whiteObjects,
                         const CImageObjectList& invertedZones, CImageObjectList& confirmed, CImageObjectList& white,
                         CImageObjectList& undecided) {
    CRectangularArea bounds;
    for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        bounds = CRectangularArea::UnionOf(bounds, word->Rect());
    }
    // With no word, or only empty rectangles, nothing is sorted or deleted and the words stay in
    // their list.
    if (bounds.IsEmpty()) {
        return;
    }
    CObjectsMap<CImageObject> blackMap;
    CObjectsMap<CImageObject> whiteMap;
    BuildMap(blackObjects, bounds, blackMap);
    BuildMap(whiteObjects, bounds, whiteMap);
    Rgn::CRegion zones;
    for (CImageObject* zone = invertedZones.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        Rgn::CRegion shape;
        zone->GetRegion(shape);
        zones.Combine(shape, Rgn::UniteRuns);
    }
    while (CImageObject* word = words.First()) {
        // Detaching the word moves the loop forward, and each word then goes to exactly one of the
        // three result lists.
        word->Detach();
        const std::int64_t a = CollectInside(blackMap, *word);
        const std::int64_t b = CollectInside(whiteMap, *word);
        const std::int64_t c = word->GetArea();
        // Black wins when its area exceeds the white area and half the word's: a 60, b 10, c 100
        // is confirmed. With a 30 and b 20 the word is undecided, unless inverted zones cover more
        // than 50 of it. The zones are not consulted for a word already confirmed as black.
        if (b < a && c < 2 * a) {
            confirmed.AddLast(word);
        } else if (2 * b > c || 2 * static_cast<std::int64_t>(word->GetIntersectionArea(zones)) > c) {
            word->SetFlags(word->Flags() | whiteWordFlag);
            white.AddLast(word);
        } else {
            undecided.AddLast(word);
        }
    }
    // Deletion waits until all words are sorted, because the maps still point at these objects.
    // Ink collected by undecided words goes too.
    DeleteOwned(blackObjects);
    DeleteOwned(whiteObjects);
}

void CXObjectsSet::ApplyToStore(CImagesAndObjectsStore& store) const {
    // The word step must see the black separators found in the image, before the second step adds
    // the supplied ones to the same list.
    ApplyWordsAndImages(store);
    ApplySeparators(store);
}

void CXObjectsSet::ApplyWordsAndImages(CImagesAndObjectsStore& store) const {
    CExtractedImageObjects& set = store.GetExtractedObjects();
    const int e = set.ExtractionResolution();
    const int imageResolution = store.GetImageView().GetResolution();
    CImageObjectList words;
    for (const auto& record : TextWords) {
        CRectangularArea mapped;
        if (!IsUsable(*record) || !MapToExtraction(store, record->GetRect(), mapped)) {
            continue;
        }
        // Scaling is done on a copy, so the record stays in page coordinates and the set can be
        // applied to another store.
        CXTextObject copy = *record;
        copy.SetRect(mapped, copy.IsClosed());
        // An unset baseline is not scaled, as the marker would turn into an ordinary coordinate.
        // The ascender is treated alike.
        if (copy.Baseline() != CXObject::Unset) {
            copy.SetBaseline(FloorScaled(copy.Baseline(), e, imageResolution), copy.IsBaselineKnown());
        }
        if (copy.Ascender() != CXObject::Unset) {
            copy.SetAscender(FloorScaled(copy.Ascender(), e, imageResolution), copy.IsAscenderKnown());
        }
        words.AddLast(CXTextImageObject::Create(copy));
    }
    // The next call deletes objects from the set, and a map built earlier would still point at
    // them.
    set.ResetObjectsMap();
    set.ResetSecondObjectsMap();
    CImageObjectList confirmed, white, undecided;
    AttachSuppliedWords(words, set.Objects(), set.WhiteObjects(), set.InvertedZones(), confirmed, white, undecided);

    // Words inside shaded areas get a second chance on the white ink there.
    Rgn::CRegion shaded;
    bool mapped = true;
    for (const auto& gradient : GradientSeparators) {
        CRectangularArea rect;
        if (!MapToExtraction(store, gradient->GetRect(), rect)) {
            // One gradient that maps to nothing cancels the second attempt for all words.
            mapped = false;
            break;
        }
        shaded.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
    }
    bool meetsShade = false;
    for (CImageObject* word = undecided.First(); word != nullptr && mapped; word = CImageObjectList::Next(word)) {
        meetsShade |= word->Intersects(shaded);
    }
    if (mapped && meetsShade) {
        OxObj::CPtr<CRLEImageBody> image = ReducedPageImage(store);
        CRLEImage::ClipToRegion(image, shaded);
        OxObj::CPtr<CExtractedImageObjects> second(new CExtractedImageObjects());
        CImageObjectsExtractor extractor(store.ImageView.Get());
        extractor.ExtractWhite = true;
        extractor.Extract(image, e, *second);
        CImageObjectList again;
        // The undecided words move to a list of their own, because the call below reads one list
        // and refills undecided, while confirmed and white keep growing.
        again.AddListLast(undecided);
        AttachSuppliedWords(again, second->Objects(), second->WhiteObjects(), second->InvertedZones(), confirmed, white,
                            undecided);
        set.ResetObjectsMap();
        // Of the second extraction only the inverted zones enter the store; its black and white
        // objects serve just to sort the words.
        MoveObjects(second->InvertedZones(), set.InvertedZones());
        set.InvertedZones().MarkFilled();
    }
    // Words still undecided are treated as black from here on.
    confirmed.AddListLast(undecided);

    // Words tightened to their ink, outside the black separators: those found in
    // the image and the page's own rules. The ink of a drawn rule spreads a pixel
    // beyond its drawn width where the rendering smooths it; without that pixel a
    // ruled table's grid would be one component meeting every word in its cells.
    if (!confirmed.IsEmpty() || !white.IsEmpty()) {
        Rgn::CRegion separators;
        for (CImageObject* separator = set.BlackSeparators().First(); separator != nullptr;
             separator = CImageObjectList::Next(separator)) {
            Rgn::CRegion shape;
            separator->GetRegion(shape);
            separators.Combine(shape, Rgn::UniteRuns);
        }
        for (const auto& record : BlackSeparators) {
            CRectangularArea rect;
            if (MapToExtraction(store, record->GetRect(), rect)) {
                rect.Inflate(1, 1);
                separators.Combine(Rgn::CRegion(rect.ToRect()), Rgn::UniteRuns);
            }
        }
        Rgn::CRegion allowed;
        // Separator pixels are taken out of the ink before components are formed, so a rule cannot
        // join the words it touches.
        Rgn::Subtract(allowed, Rgn::CRegion(set.PageRect().ToRect()), separators);
        OxObj::CPtr<CRLEImageBody> image = ReducedPageImage(store);
        CRLEImage::ClipToRegion(image, allowed);
        FitWords(confirmed, image, e);
        OxObj::CPtr<CRLEImageBody> inverted = ReducedPageImage(store);
        // The image is read afresh and inverted before it is clipped. In the other order the
        // cleared separators and surroundings would turn into ink and stretch the white words.
        CRLEImage::Invert(inverted);
        CRLEImage::ClipToRegion(inverted, allowed);
        FitWords(white, inverted, e);
        DeleteEmpty(confirmed);
        DeleteEmpty(white);
    }

    CImageObjectList rasters;
    // The list is emptied first, so applying a set again replaces the rasters instead of adding to
    // them.
    set.OwnRasters().SetSize(0);
    for (const auto& record : RasterImages) {
        CRectangularArea rect;
        if (!MapToExtraction(store, record->GetRect(), rect)) {
            continue;
        }
        // A background image too (one the page's words touch): the picture
        // search finds what of it lies clear of the words.
        set.OwnRasters().Add(rect);
        // A background image is recorded above but gets no image object, so it does not enter the
        // object list with the words.
        if (record->IsBackground()) {
            continue;
        }
        CXTextImageObject* raster = CXTextImageObject::Create();
        raster->SetRect(rect);
        raster->SetQuality(CQuality::Minimum);
        rasters.AddLast(raster);
    }
    // The maps are reset before the lists grow, and the lists are marked filled even when nothing
    // was added.
    set.ResetObjectsMap();
    set.WhiteObjects().AddListLast(white);
    set.WhiteObjects().MarkFilled();
    set.ResetObjectsMap();
    set.Objects().AddListLast(confirmed);
    set.Objects().AddListLast(rasters);
    set.Objects().MarkFilled();
}

void CXObjectsSet::ApplySeparators(CImagesAndObjectsStore& store) const {
    CExtractedImageObjects& set = store.GetExtractedObjects();
    set.ResetObjectsMap();
    for (const auto& record : BlackSeparators) {
        CRectangularArea rect;
        if (!MapToExtraction(store, record->GetRect(), rect)) {
            continue;
        }
        CBlackSeparatorImageObject* separator = SeparatorOf<CBlackSeparatorImageObject>(rect);
        separator->SetRegion(Rgn::CRegion(rect.ToRect()));
        CComponentStatistics statistics;
        // The figures are those of a solid rectangle: 100 wide and 2 high gives 200 black pixels,
        // 2 horizontal runs, 100 vertical runs and a maximum of 100.
        statistics.blackPixels = rect.Area();
        statistics.horizontalRuns = rect.Height();
        statistics.verticalRuns = rect.Width();
        statistics.maximum = static_cast<std::int16_t>(rect.Width());
        separator->SetStatistics(statistics);
        set.BlackSeparators().AddLast(separator);
    }
    set.BlackSeparators().MarkFilled();
    set.ResetObjectsMap();
    for (const auto& record : DottedSeparators) {
        CRectangularArea rect;
        if (MapToExtraction(store, record->GetRect(), rect)) {
            // A dotted separator gets no region or statistics, unlike a black one, as its
            // rectangle is not solid ink.
            set.DottedSeparators().AddLast(SeparatorOf<CDottedSeparatorImageObject>(rect));
        }
    }
    set.DottedSeparators().MarkFilled();
    for (const auto& record : GradientSeparators) {
        CRectangularArea r;
        if (!MapToExtraction(store, record->GetRect(), r)) {
            continue;
        }
        // A gradient is entered as its outline, four strips 2 pixels thick centred on the edges.
        // For 10, 20, 110, 60 the left strip spans 9 to 11 across and 20 to 60 down, and being
        // taller than wide it is flagged vertical.
        const CRectangularArea edges[] = {
                CRectangularArea(r.left - 1, r.top, r.left + 1, r.bottom),
                CRectangularArea(r.left, r.top - 1, r.right, r.top + 1),
                CRectangularArea(r.right - 1, r.top, r.right + 1, r.bottom),
                CRectangularArea(r.left, r.bottom - 1, r.right, r.bottom + 1),
        };
        for (const CRectangularArea& edge : edges) {
            set.GradientSeparators().AddLast(SeparatorOf<CGradientSeparatorImageObject>(edge));
        }
    }
    set.GradientSeparators().MarkFilled();
}
