#include "Frame/Analysis/PictureTones.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Core/Types/PageEdgeBands.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Stages/Pictures/PictureObjectExtractor.h"
#include "Stages/Pictures/PictureQualityCalculator.h"

namespace {

// A picture's tone spans half an inch each way at least: a tint of a table's row
// or a shaded field of a form is thinner.
const int minToneSideFraction = 2;
// A zone rates as a picture from this quality on, as a picture hypothesis does.
const int acceptedPictureLevel = 512;
// A found picture that covers this share (1/n) of a zone has taken it.
const int coveredShare = 2;
// A light picture that comes this near (1/n inch) a found picture is one
// picture with it.
const int nearPictureFraction = 10;
// A light picture holds little text: its good text lines cover less than this
// share (1/n) of it, as little as a picture's text-area rating allows in full.
// A box of text on a tint is filled with its lines.
const int lightPictureTextShare = 8;

// A text block read mostly over a lost mass of ink and smaller than this
// share (1/n) of it is specks of the mass's fringe.
const int fringeShare = 8;
// A block of text read at least this many times as wide as high holds a word
// or more; a speck read as a letter is about as wide as high.
const int wordAspect = 2;

// Whether a zone whose shorter side is minSide spans a picture's tone each way
// at the resolution.
bool SpansATone(int minSide, int resolution) { return resolution > 0 && minToneSideFraction * minSide >= resolution; }

void AddObjectsInside(CImageObjectList& list, const CRectangularArea& zone, OxObj::CArray<CImageObject*>& inside) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (zone.ContainsWithTolerance(object->Rect(), 0, 0)) {
            inside.Add(object);
        }
    }
}

// The areas of the picture blocks among blocks.
std::vector<CRectangularArea> PictureAreasOf(const OxObj::CArray<const CFoundBlock*>& blocks) {
    std::vector<CRectangularArea> pictures;
    for (const CFoundBlock* block : blocks) {
        if (block->GetKind() == FBK_Picture) {
            pictures.push_back(CRectangularArea::FromRect(block->GetRegion().GetBoundingRect()));
        }
    }
    return pictures;
}

// Whether the pictures cover the share of the zone that takes it.
bool IsTaken(const CRectangularArea& zone, const std::vector<CRectangularArea>& pictures) {
    long long covered = 0;
    for (const CRectangularArea& picture : pictures) {
        covered += CRectangularArea::IntersectionOf(zone, picture).Area();
    }
    return coveredShare * covered >= zone.Area();
}

// Whether the pictures that meet the zone hold it whole, but for a strip of
// near along its sides. A photograph found from a part of its tone (the dots
// of a halftone's darker three quarters) covers most of the zone and would
// count as having taken it, its lighter rest left out.
bool HoldsWhole(const CRectangularArea& zone, const std::vector<CRectangularArea>& pictures, int near) {
    CRectangularArea held;
    for (const CRectangularArea& picture : pictures) {
        if (picture.Intersects(zone)) {
            held = held.IsEmpty() ? picture : CRectangularArea::UnionOf(held, picture);
        }
    }
    return !held.IsEmpty() && held.ContainsWithTolerance(zone, near, near);
}

// The zone with the pictures it meets (within near): the same picture, of
// which the reading kept a part. The new block takes them in, and the
// settling joins them.
CRectangularArea WithPicturesItMeets(const CRectangularArea& zone, const std::vector<CRectangularArea>& pictures,
                                     int near) {
    CRectangularArea whole = zone;
    for (const CRectangularArea& picture : pictures) {
        if (zone.IntersectsWithTolerance(picture, near, near)) {
            whole.Union(whole, picture);
        }
    }
    return whole;
}

// The areas of the blocks the page's reading read as text or a table.
std::vector<CRectangularArea> ReadAreasOf(const OxObj::CArray<const CFoundBlock*>& blocks) {
    std::vector<CRectangularArea> read;
    for (const CFoundBlock* block : blocks) {
        if (block->GetKind() != FBK_Picture) {
            read.push_back(CRectangularArea::FromRect(block->GetRegion().GetBoundingRect()));
        }
    }
    return read;
}

// The picture with the specks at its fringe that the reading took for a word or
// two, so that no junk text is left at its edge.
CRectangularArea WithFringe(const CRectangularArea& picture, const std::vector<CRectangularArea>& read) {
    CRectangularArea whole = picture;
    for (const CRectangularArea& block : read) {
        if (2 * CRectangularArea::IntersectionOf(whole, block).Area() >= block.Area() &&
            fringeShare * block.Area() < whole.Area()) {
            whole.Union(whole, block);
        }
    }
    return whole;
}

// Letters of a common size: this many at least, within this factor of the
// median height, making this share (n/4) of the ink's boxed area; this share
// (n/4) of them on lines of at least lettersOnLine.
const int minLetters = 3;
const int letterHeightFactor = 2;
// A mark no wider than this many times the median height: a word's letters
// run together at the reading's resolution, not a rule or a long stroke.
const int wordWidthFactor = 12;
const int letterAreaQuarters = 3;
const int lettersOnLineQuarters = 3;
const int lettersOnLine = 3;
// Marks lower than this (pixels) are specks, not letters.
const int minLetterHeight = 3;

} // namespace

bool HoldsTextLines(const std::vector<CRectangularArea>& marks) {
    std::vector<int> heights;
    for (const CRectangularArea& mark : marks) {
        if (mark.Height() >= minLetterHeight) {
            heights.push_back(mark.Height());
        }
    }
    if (heights.size() < static_cast<size_t>(minLetters)) {
        return false;
    }
    std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2), heights.end());
    const int median = heights[heights.size() / 2];
    std::vector<CRectangularArea> letters;
    long long inkArea = 0;
    long long letterArea = 0;
    for (const CRectangularArea& mark : marks) {
        inkArea += mark.Area();
        const int height = mark.Height();
        if (height >= minLetterHeight && letterHeightFactor * height >= median &&
            height <= letterHeightFactor * median && mark.Width() <= wordWidthFactor * median) {
            letters.push_back(mark);
            letterArea += mark.Area();
        }
    }
    if (letters.size() < static_cast<size_t>(minLetters) || 4 * letterArea < letterAreaQuarters * inkArea) {
        return false;
    }
    // Lines: the letters top to bottom, each joining the line whose middle
    // band (half the median height) its own middle falls in.
    std::sort(letters.begin(), letters.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.top + a.bottom < b.top + b.bottom; });
    size_t onLines = 0;
    size_t start = 0;
    for (size_t i = 1; i <= letters.size(); i++) {
        const bool sameLine =
                i < letters.size() &&
                (letters[i].top + letters[i].bottom) - (letters[start].top + letters[start].bottom) <= median;
        if (sameLine) {
            continue;
        }
        if (i - start >= static_cast<size_t>(lettersOnLine)) {
            onLines += i - start;
        }
        start = i;
    }
    return 4 * onLines >= lettersOnLineQuarters * letters.size();
}

CPictureTones::CPictureTones(CExtractedImageObjects& objects) : objects(objects) {}

bool CPictureTones::JudgesExtracted(
        const CRectangularArea& zone, bool toneErased,
        const std::function<bool(CPictureObjectExtractor&, const CPictureDocumentModelObject*)>& judge) const {
    const int resolution = objects.ExtractionResolution();
    if (!SpansATone(zone.MinSide(), resolution)) {
        return false;
    }
    OxObj::CArray<CImageObject*> inside;
    AddObjectsInside(objects.Objects(), zone, inside);
    AddObjectsInside(objects.Noise(), zone, inside);
    const Rgn::CRegion region(zone.ToRect());
    const CParagraphArray noParagraphs;
    const CPictureExtractionParams params{region, objects, noParagraphs, inside};
    CPictureObjectExtractor extractor(params);
    extractor.findTextInPictures = false;
    extractor.toneErased = toneErased;
    CLineArray lines;
    COwnedParagraphArray paragraphs;
    CImageObjectList noise;
    const std::unique_ptr<CPictureDocumentModelObject> picture(extractor.Extract(lines, paragraphs, noise));
    return judge(extractor, picture.get());
}

bool CPictureTones::RatesAsPicture(const CRectangularArea& zone) const {
    return JudgesExtracted(zone, true, [](CPictureObjectExtractor&, const CPictureDocumentModelObject* picture) {
        // Nothing left once the tone was erased: no text can lie there.
        return picture == nullptr || picture->Quality() >= CQuality::Level(acceptedPictureLevel);
    });
}

OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
CPictureTones::LostPictures(const OxObj::CArray<const CFoundBlock*>& blocks) const {
    const std::vector<CRectangularArea> pictures = PictureAreasOf(blocks);
    const std::vector<CRectangularArea> read = ReadAreasOf(blocks);
    const int near = objects.ExtractionResolution() / nearPictureFraction;
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost;
    for (const CRectangularArea& zone : objects.PictureTextures()) {
        // A zone the pictures took only in part grows the picture over its rest.
        if ((IsTaken(zone, pictures) && HoldsWhole(zone, pictures, near)) || !RatesAsPicture(zone)) {
            continue;
        }
        const CRectangularArea whole = WithFringe(WithPicturesItMeets(zone, pictures, near), read);
        lost.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(whole.ToRect()))));
    }
    return lost;
}

OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
CPictureTones::LostOwnRasters(const OxObj::CArray<const CFoundBlock*>& blocks,
                              const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken) const {
    std::vector<CRectangularArea> pictures = PictureAreasOf(blocks);
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : taken) {
        pictures.push_back(CRectangularArea::FromRect(picture->GetRegion().GetBoundingRect()));
    }
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost;
    const long long pageArea = objects.PageRect().Area();
    for (const CRectangularArea& zone : objects.OwnRasters()) {
        // A scan under the page's text is the page, read as a scan is; an
        // image that a found picture meets is that picture's, as the
        // settling of the pictures grows and joins them.
        const bool met = std::any_of(pictures.begin(), pictures.end(),
                                     [&zone](const CRectangularArea& picture) { return picture.Intersects(zone); });
        if (zone.IsEmpty() || 5LL * zone.Area() > 4 * pageArea || met) {
            continue;
        }
        // The image's ink as the page's image analysis found it; the page's
        // own words (and the image's own placeholder among them) are no ink of it.
        OxObj::CArray<CImageObject*> inside;
        AddObjectsInside(objects.Objects(), zone, inside);
        AddObjectsInside(objects.Noise(), zone, inside);
        std::vector<CRectangularArea> marks;
        CRectangularArea ink;
        for (CImageObject* object : inside) {
            if (object->Kind() != IOK_XText) {
                marks.push_back(object->Rect());
                ink = ink.IsEmpty() ? object->Rect() : CRectangularArea::UnionOf(ink, object->Rect());
            }
        }
        if (marks.empty() || HoldsTextLines(marks)) {
            continue;
        }
        // The image whole, or its ink alone where the page's words touch
        // the image's white margin; words over its ink leave it to the reading.
        CRectangularArea picture = zone;
        for (CImageObject* object = objects.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            const CRectangularArea& word = object->Rect();
            if (object->Kind() != IOK_XText || word.ContainsWithTolerance(zone, 0, 0) || !word.Intersects(zone)) {
                continue;
            }
            picture = ink;
            if (word.Intersects(ink)) {
                picture = CRectangularArea();
                break;
            }
        }
        if (picture.IsEmpty()) {
            continue;
        }
        lost.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(picture.ToRect()))));
        pictures.push_back(picture);
    }
    return lost;
}

OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
CPictureTones::LostInkPictures(const OxObj::CArray<const CFoundBlock*>& blocks,
                               const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken,
                               const CRectangularArea& page, bool withUnreadMasses) const {
    std::vector<CRectangularArea> pictures = PictureAreasOf(blocks);
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : taken) {
        pictures.push_back(CRectangularArea::FromRect(picture->GetRegion().GetBoundingRect()));
    }
    // What the page's reading read there: a box of white text on black, a
    // table's shaded head, is text or a table where it stands.
    const std::vector<CRectangularArea> read = ReadAreasOf(blocks);
    const int resolution = objects.ExtractionResolution();
    const int near = resolution / nearPictureFraction;
    std::vector<CRectangularArea> zones;
    for (CImageObject* object = objects.Noise().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (SpansATone(object->MinSide(), resolution)) {
            zones.push_back(object->Rect());
        }
    }
    // A mass of ink the word building kept, that no block of the reading took
    // in and that stands apart from every picture (a disc alone at a letter's
    // head, no word beside it), is lost as well. One beside a picture is left
    // as it was: a strip of paper may part two photographs, which this would join.
    for (CImageObject* object = objects.Objects().First(); object != nullptr && withUnreadMasses;
         object = CImageObjectList::Next(object)) {
        const CRectangularArea& mass = object->Rect();
        const bool apart = std::none_of(pictures.begin(), pictures.end(), [&](const CRectangularArea& picture) {
            return mass.IntersectsWithTolerance(picture, near, near);
        });
        if (CImageObjectClassifierBase::IsSimpleImageObject(object) && SpansATone(object->MinSide(), resolution) &&
            apart) {
            zones.push_back(mass);
        }
    }
    // A photograph thresholded all but black on a black-and-white scan is a dark
    // zone to the inverted-zone search, erased with the few light specks it held:
    // a mass of ink the reading lost as well. A dark box of light text keeps its
    // letters on lines, or the reading read its words, and its text is the reading's.
    std::vector<CRectangularArea> erased;
    for (CImageObject* zone = objects.InvertedZones().First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        if (!SpansATone(zone->MinSide(), resolution)) {
            continue;
        }
        std::vector<CRectangularArea> light;
        for (CImageObject* object = objects.WhiteObjects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            if (zone->Rect().ContainsWithTolerance(object->Rect(), 0, 0)) {
                light.push_back(object->Rect());
            }
        }
        // A word or more of light text read inside: a dark box of text (a banner
        // with its heading), not a photograph's specks.
        const bool textRead = std::any_of(read.begin(), read.end(), [&](const CRectangularArea& block) {
            return zone->Rect().ContainsWithTolerance(block, 0, 0) && block.Width() >= wordAspect * block.Height();
        });
        if (!textRead && !HoldsTextLines(light)) {
            zones.push_back(zone->Rect());
            erased.push_back(zone->Rect());
        }
    }
    // The largest first: a piece of a photograph inside another is taken with it.
    std::sort(zones.begin(), zones.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.Area() > b.Area(); });
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost;
    for (const CRectangularArea& zone : zones) {
        // A dark band at the sheet's edge is the scanner's border or the
        // shade of a book's fold; a photograph printed close to the edge (a
        // head's photograph over the text) is no band along it.
        const bool nearEdge = zone.left - page.left < near || zone.top - page.top < near ||
                              page.right - zone.right < near || page.bottom - zone.bottom < near;
        const bool atEdge = page.IsEmpty() || (nearEdge && !IsPictureNotEdgeShade(zone, page, resolution));
        const bool wasErased = std::find(erased.begin(), erased.end(), zone) != erased.end();
        if (atEdge || IsTaken(zone, pictures) || IsTaken(zone, read) ||
            !(wasErased ? RatesAsPicture(zone) : RatesAsInkPicture(zone))) {
            continue;
        }
        // A picture it meets is the same picture, of which the reading kept
        // a part (a chart's bars, some kept and some dropped).
        const CRectangularArea whole = WithFringe(WithPicturesItMeets(zone, pictures, near), read);
        lost.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(whole.ToRect()))));
        pictures.push_back(whole);
    }
    return lost;
}

bool CPictureTones::RatesAsInkPicture(const CRectangularArea& zone) const {
    return JudgesExtracted(zone, false, [](CPictureObjectExtractor&, const CPictureDocumentModelObject* picture) {
        return picture != nullptr && picture->Quality() >= CQuality::Level(acceptedPictureLevel);
    });
}

bool CPictureTones::RatesAsLightPicture(const CRectangularArea& zone) const {
    return JudgesExtracted(zone, false,
                           [&](CPictureObjectExtractor& extractor, const CPictureDocumentModelObject* picture) {
                               // Nothing of it on the black-and-white image: no text can lie there.
                               if (picture == nullptr) {
                                   return true;
                               }
                               const CTextLineCover cover = extractor.TextLineCover(zone);
                               return lightPictureTextShare * cover.goodArea < zone.Area();
                           });
}

OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
CPictureTones::LostLightPictures(const std::vector<CRectangularArea>& zones,
                                 const OxObj::CArray<const CFoundBlock*>& blocks,
                                 const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken,
                                 const std::vector<CRectangularArea>& photographs) const {
    std::vector<CRectangularArea> pictures = PictureAreasOf(blocks);
    for (const OxObj::CPtr<CFoundPictureBlock>& picture : taken) {
        pictures.push_back(CRectangularArea::FromRect(picture->GetRegion().GetBoundingRect()));
    }
    std::vector<CRectangularArea> candidates = zones;
    for (const CRectangularArea& photograph : photographs) {
        if (std::none_of(pictures.begin(), pictures.end(), [&](const CRectangularArea& picture) {
                return CRectangularArea::IntersectionOf(photograph, picture).Area() > 0;
            })) {
            candidates.push_back(photograph);
        }
    }
    const int near = objects.ExtractionResolution() / nearPictureFraction;
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> lost;
    for (const CRectangularArea& zone : candidates) {
        if (IsTaken(zone, pictures) || !RatesAsLightPicture(zone)) {
            continue;
        }
        // A picture it meets is the same picture, of which the black-and-white
        // image kept the dark parts (a window's title bar, a drawing's darkest
        // strokes).
        const CRectangularArea whole = WithPicturesItMeets(zone, pictures, near);
        lost.Add(OxObj::CPtr<CFoundPictureBlock>(new CFoundPictureBlock(Rgn::CRegion(whole.ToRect()))));
        pictures.push_back(whole);
    }
    return lost;
}
