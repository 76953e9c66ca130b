// The object stages of the text column extraction: tables of contents and pictures
// in the column, the conflicts between them and the column's tables, and the
// paragraphs that such an object blocks.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <cstdint>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/TextColumns/TextColumnExtractor.h"
#include "Stages/Pictures/DarkPictureTone.h"
#include "Stages/Pictures/PictureCaptionSearch.h"
#include "Stages/Paragraphs/CaptionFinder.h"

namespace {

// A weaker object loses from below seven eighths of the other's quality.
const int sevenEighthsLevel = 896;
// A table above half the scale takes a picture's rows whatever the picture's quality.
const int strongTableLevel = 512;
// The edges of a picture that is one page object lie within 4 points of it.
const int coincidenceTolerancePoints = 4;


CQuality SevenEighths(CQuality q) { return CQuality::Product(q, CQuality::Level(sevenEighthsLevel)); }

// A caption read again next to its picture is a line of half the scale's quality.
const int captionLineLevel = 512;

// One table of contents, table or picture as the conflicts see it.
class CCompetitor {
public:
    explicit CCompetitor(CDocumentModelObject* object) : object(object) {}

    const CRectangularArea& Full() const { return object->Rect(); }
    CRectangularArea Body() const { return BodyOf(*object); }
    CQuality Quality() const {
        switch (object->Kind()) {
        case DMOK_TableOfContents:
            return AsContents().Quality();
        case DMOK_Table:
            if (!AsTable().IsFinished()) {
                OX_INTERNAL_ERROR_AT("TableDocumentModelObject.h", 135);
            }
            return AsTable().Quality();
        default:
            return AsPicture().Quality();
        }
    }
    // Empties the attached list above (or below) the body and rebuilds the object.
    void DropAttachedList(bool above, const Rgn::CRegion& area, bool f3) const {
        const OxObj::CArray<CLineDocumentModelObject*> noLines;
        const CParagraphArray noParagraphs;
        if (object->Kind() == DMOK_TableOfContents) {
            auto& contents = static_cast<CTableOfContentsDocumentModelObject&>(*object);
            above ? contents.SetHeaderLines(noLines) : contents.SetFooterLines(noLines);
            contents.Build(area, f3);
            return;
        }
        auto& captioned = static_cast<CCaptionedDocumentModelObject&>(*object);
        above ? captioned.SetHeaderParagraphs(noParagraphs) : captioned.SetFooterParagraphs(noParagraphs);
        if (object->Kind() == DMOK_Table) {
            static_cast<CTableDocumentModelObject&>(*object).Finish();
        } else {
            static_cast<CPictureDocumentModelObject&>(*object).Finish();
        }
    }

private:
    CDocumentModelObject* object;

    const CTableOfContentsDocumentModelObject& AsContents() const {
        return static_cast<const CTableOfContentsDocumentModelObject&>(*object);
    }
    const CTableDocumentModelObject& AsTable() const { return static_cast<const CTableDocumentModelObject&>(*object); }
    const CPictureDocumentModelObject& AsPicture() const {
        return static_cast<const CPictureDocumentModelObject&>(*object);
    }
};

// The picture's body is one page object: an object at its centre whose four edges lie
// near the picture's.
bool CoincidesWithSinglePageObject(const CRectangularArea& picture, CExtractedImageObjects& objects) {
    const int tolerance = std::min(PointsToPixels(coincidenceTolerancePoints, objects.ExtractionResolution()),
                                   picture.MinSide() / 16);
    const int cx = (picture.left + picture.right) / 2;
    const int cy = (picture.top + picture.bottom) / 2;
    const CRectangularArea centre(cx - 1, cy - 1, cx + 2, cy + 2);
    for (const CImageObject* object = objects.Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->Intersects(centre) && std::abs(object->left - picture.left) < tolerance &&
            std::abs(object->top - picture.top) < tolerance && std::abs(object->right - picture.right) < tolerance &&
            std::abs(object->bottom - picture.bottom) < tolerance) {
            return true;
        }
    }
    return false;
}

template <class T>
void DeleteAt(OxObj::CPointerArray<T>& array, int index) {
    delete array[index];
    static_cast<OxObj::CArray<T*>&>(array).DeleteAt(index);
}

template <class T>
bool OverlapsAnyVertically(const CRectangularArea& rect, const OxObj::CPointerArray<T>& objects) {
    for (const T* object : objects) {
        if (rect.IntersectsVertically(*object, 0)) {
            return true;
        }
    }
    return false;
}

// The tables of contents, the tables and the pictures, in this order.
OxObj::CArray<CDocumentModelObject*> FoundObjectsOf(const CTextColumnFoundObjects& found) {
    OxObj::CArray<CDocumentModelObject*> objects;
    for (CTableOfContentsDocumentModelObject* object : found.tablesOfContents) {
        objects.Add(object);
    }
    for (CTableDocumentModelObject* object : found.tables) {
        objects.Add(object);
    }
    for (CPictureDocumentModelObject* object : found.pictures) {
        objects.Add(object);
    }
    return objects;
}

// Whether most of the one-line paragraph's text lies within the columns of the objects
// (each word counted within the one it meets most). The words, not the line's rectangle:
// the line beside a picture may have taken a letter-sized piece of the picture's edge as
// its first word. Over several objects together: the line building may run the names
// under a row of charts into one line across all of them.
bool LiesOverHorizontally(const CParagraphDocumentModelObject& paragraph,
                          const OxObj::CArray<const CDocumentModelObject*>& objects) {
    long long total = 0;
    long long over = 0;
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        for (const CImageObject* word : line->Words()) {
            total += word->Width();
            int most = 0;
            for (const CDocumentModelObject* object : objects) {
                most = std::max(most,
                                std::min<int>(word->right, object->right) - std::max<int>(word->left, object->left));
            }
            over += most;
        }
    }
    if (total == 0) {
        return std::any_of(objects.begin(), objects.end(), [&paragraph](const CDocumentModelObject* object) {
            return paragraph.left < object->right && object->left < paragraph.right;
        });
    }
    return 2 * over > total;
}

// Whether the paragraph has a drop cap that is its own: a "drop cap" that lies inside one
// of the objects is a piece of it (a part of a picture beside the paragraph's lines).
bool HasOwnDropCap(const CParagraphDocumentModelObject& paragraph,
                   const OxObj::CArray<const CDocumentModelObject*>& objects) {
    const CDropCapDocumentModelObject* dropCap = paragraph.DropCap();
    if (dropCap == nullptr) {
        return false;
    }
    for (const CDocumentModelObject* object : objects) {
        if (object->ContainsWithTolerance(dropCap->Rect(), 0, 0)) {
            return false;
        }
    }
    return true;
}

} // namespace

void RemoveNoiseInsideObjects(const CTextColumnFoundObjects& found, OxObj::CArray<CImageObject*>& noise) {
    const OxObj::CArray<CDocumentModelObject*> rects = FoundObjectsOf(found);
    for (int i = noise.Size() - 1; i >= 0; i--) {
        for (const CDocumentModelObject* rect : rects) {
            if (rect->ContainsWithTolerance(*noise[i], 0, 0)) {
                noise.DeleteAt(i);
                break;
            }
        }
    }
}

void CTextColumnExtractor::ExtractTablesOfContents(const Rgn::CRegion& objectArea, const CLineArray& lines,
                                                   const OxObj::CArray<CLineInterval>& failureIntervals,
                                                   CTextColumnFoundObjects& found) const {
    const OxObj::CArray<CLineDocumentModelObject*> copy = lines;
    CTableOfContentsObjectExtractor extractor(objectArea, ExtractedObjects(), copy, failureIntervals, parameters.F1,
                                              parameters.F2, parameters.F3, parameters.F4);
    extractor.ExtractAll(found.tablesOfContents, found.contentsLines, found.contentsObjects);
    SortByTopAndLeft(found.tablesOfContents);
    OxObj::QuickSort(found.contentsLines.Ptr(), found.contentsLines.Size(),
                     CLineDocumentModelObject::CompareByLowerBound);
}

void CTextColumnExtractor::ExtractPictures(const Rgn::CRegion& objectArea, const CParagraphList& paragraphs,
                                           const OxObj::CArray<CImageObject*>& noise,
                                           CTextColumnFoundObjects& found) const {
    const CParagraphArray copy = paragraphs;
    // The parts of a picture are the column's noise and the objects the word building
    // rejected: the pieces of a line drawing left when its straight strokes became
    // separators (a roof, a tree's crown) are too large to be letters and lie there.
    OxObj::CArray<CImageObject*> candidates = noise;
    const CRectangularArea areaRect = CRectangularArea::FromRect(objectArea.GetBoundingRect());
    CImageObjectList& rejected = ExtractedObjects().Noise();
    for (CImageObject* object = rejected.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(areaRect)) {
            candidates.Add(object);
        }
    }
    // A photograph darker than the binarisation's cut is one inverted zone, erased
    // with all it held: the zone itself is the picture's part.
    OxObj::CArray<CRectangularArea> darkPhotographs;
    Image::IImageDocument* document = parameters.Store->GetImageDocument();
    Image::IImage* tones = document != nullptr ? document->GetColorImage() : nullptr;
    CExtractedImageObjects& extracted = ExtractedObjects();
    for (CImageObject* zone = extracted.InvertedZones().First(); tones != nullptr && zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        if (areaRect.ContainsWithTolerance(zone->Rect(), 0, 0) &&
            IsDarkPhotograph(tones, extracted.PageRect(), zone->Rect(), extracted.ExtractionResolution())) {
            candidates.Add(zone);
            darkPhotographs.Add(zone->Rect());
        }
    }
    const CPictureExtractionParams params{objectArea,    ExtractedObjects(), copy,
                                          candidates,    parameters.F1,      parameters.F2,
                                          parameters.F3, parameters.F4,      &CaptionFinderSearch()};
    CPictureObjectExtractor extractor(params);
    extractor.findTextInPictures = M5;
    extractor.darkPhotographs = darkPhotographs;
    extractor.tones = tones;
    extractor.ExtractInColumn(found.pictures, found.pictureLines, found.pictureParagraphs, found.pictureObjects);
    // A picture that lies within a paragraph's drop cap of one letter over a few lines
    // is the capital itself: the letter stays the first of its paragraph's text. (A
    // picture at the column's edge that the line building took for a drop cap is
    // taller, or of more pieces, and stays a picture.)
    for (int i = found.pictures.Size() - 1; i >= 0; i--) {
        for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
            const CDropCapDocumentModelObject* dropCap = paragraph->DropCap();
            if (dropCap != nullptr && paragraph->IsFinished() && !paragraph->Lines().IsEmpty() &&
                dropCap->IsLetterSized(paragraph->LineStep()) &&
                dropCap->ContainsWithTolerance(*found.pictures[i], 0, 0)) {
                DeleteAt(found.pictures, i);
                break;
            }
        }
    }
}

void CTextColumnExtractor::ReadCaptionsLeftAtPictures(CParagraphList& paragraphs,
                                                      CTextColumnFoundObjects& found) const {
    if (found.pictures.IsEmpty()) {
        return;
    }
    const auto meetsPicture = [&found](const CRectangularArea& rect) {
        for (const CPictureDocumentModelObject* picture : found.pictures) {
            if (picture->Intersects(rect)) {
                return true;
            }
        }
        return false;
    };
    // The column's text: the paragraphs clear of the pictures, and their line height.
    std::vector<const CParagraphDocumentModelObject*> clear;
    std::vector<int> heights;
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        if (meetsPicture(*paragraph)) {
            continue;
        }
        clear.push_back(paragraph);
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            heights.push_back(line->Height());
        }
    }
    if (heights.empty()) {
        return;
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int h = heights[heights.size() / 2];
    if (h <= 0) {
        return;
    }
    const CRectangularArea bounds = CRectangularArea::FromRect(Region().GetBoundingRect());
    const auto meetsClearText = [&clear](const CRectangularArea& rect) {
        for (const CParagraphDocumentModelObject* paragraph : clear) {
            if (paragraph->Intersects(rect)) {
                return true;
            }
        }
        return false;
    };
    std::vector<CRectangularArea> pictures;
    for (const CPictureDocumentModelObject* picture : found.pictures) {
        pictures.push_back(picture->Rect());
    }
    CExtractedImageObjects& extracted = ExtractedObjects();
    const CCaptionSearchFlags flags{false, parameters.F1, parameters.F2, parameters.F3, parameters.F4};
    // A caption is often set smaller than the text, down to two thirds of its
    // lines' height, and in italics, which read less well than upright type.
    const int captionHeight = 2 * h / 3;
    const CCaptionQualityLimits limits{captionLineLevel, captionLineLevel};
    for (const CRectangularArea& picture : pictures) {
        // The rows over and under the picture up to the next object across its width.
        int top = std::max<int>(bounds.top, picture.top - 3 * h);
        int bottom = std::min<int>(bounds.bottom, picture.bottom + 3 * h);
        const auto limit = [&](const CRectangularArea& other) {
            if (other.right <= picture.left || picture.right <= other.left) {
                return;
            }
            if (other.top >= picture.bottom) {
                bottom = std::min<int>(bottom, other.top);
            } else if (other.bottom <= picture.top) {
                top = std::max<int>(top, other.bottom);
            }
        };
        for (const CRectangularArea& other : pictures) {
            limit(other);
        }
        for (const CParagraphDocumentModelObject* paragraph : clear) {
            limit(paragraph->Rect());
        }
        Rgn::CRegion rows;
        for (const CRectangularArea& band : {CRectangularArea(picture.left, top, picture.right, picture.top),
                                             CRectangularArea(picture.left, picture.bottom, picture.right, bottom)}) {
            if (!band.IsEmpty()) {
                rows.Combine(Rgn::CRegion(band.ToRect()), Rgn::UniteRuns);
            }
        }
        rows.Combine(Region(), Rgn::IntersectRuns);
        if (rows.IsEmpty()) {
            continue;
        }
        CLineArray lines;
        CParagraphList candidates;
        CImageObjectList made(extracted.ExtractionResolution());
        CCaptionFinder::FindCaptions(extracted, rows, captionHeight, flags, lines, candidates, made, limits);
        SortByTopAndLeft(candidates);
        CParagraphPointers ordered;
        for (CParagraphDocumentModelObject* candidate : candidates) {
            if (ordered.IsEmpty() || ordered[ordered.Size() - 1]->bottom <= candidate->bottom) {
                ordered.Add(candidate);
            }
        }
        const CCaptionFinder finder(picture, ordered, h, extracted.ExtractionResolution());
        CParagraphPointers header;
        CParagraphPointers footer;
        finder.FindHeaderAndFooter(ordered, header, footer);
        bool taken = false;
        for (const CParagraphPointers* captions : {&header, &footer}) {
            for (CParagraphDocumentModelObject* caption : *captions) {
                if (meetsClearText(*caption) || meetsPicture(*caption)) {
                    continue;
                }
                for (int i = 0; i < candidates.Size(); i++) {
                    if (candidates[i] == caption) {
                        candidates[i] = nullptr;
                    }
                }
                for (const CLineDocumentModelObject* line : caption->Lines()) {
                    for (int i = 0; i < lines.Size(); i++) {
                        if (lines[i] == line) {
                            found.besideLines.Add(lines[i]);
                            lines[i] = nullptr;
                        }
                    }
                }
                paragraphs.Add(caption);
                taken = true;
            }
        }
        if (taken) {
            found.pictureObjects.AddListLast(made);
        }
    }
    SortByTopAndLeft(paragraphs);
}

void CTextColumnExtractor::ResolveConflicts(const Rgn::CRegion& objectArea, CTextColumnFoundObjects& found) const {
    CExtractedImageObjects& extracted = ExtractedObjects();
    // Whether y beats x, by the kinds' rules; a loser whose body lies apart loses only
    // the captions that reach towards y.
    auto beats = [&](CDocumentModelObject& xObject, CDocumentModelObject& yObject) {
        const CCompetitor x(&xObject);
        const CCompetitor y(&yObject);
        if (!x.Full().IntersectsVertically(y.Full(), 0)) {
            return false;
        }
        const CRectangularArea xBody = x.Body();
        const CRectangularArea yBody = y.Body();
        if (yBody.ContainsWithTolerance(xBody, 0, 0) &&
            10 * static_cast<std::int64_t>(xBody.Area()) < static_cast<std::int64_t>(yBody.Area())) {
            return true;
        }
        if (!xBody.IntersectsVertically(yBody, 0)) {
            x.DropAttachedList(yBody.top < xBody.top, objectArea, parameters.F3);
            return false;
        }
        const CQuality xq = x.Quality();
        const CQuality yq = y.Quality();
        if (xObject.Kind() == DMOK_Picture && yObject.Kind() == DMOK_Table) {
            // A diagram's boxes read as a table's cells; the diagram that holds them keeps them.
            if (static_cast<CPictureDocumentModelObject&>(xObject).IsDiagram() &&
                xBody.ContainsWithTolerance(yBody, 0, 0)) {
                return false;
            }
            // A picture that is one big page object keeps its rows against a weaker small table.
            if (yq < SevenEighths(xq) && 4 * static_cast<std::int64_t>(y.Full().Area()) < x.Full().Area() &&
                CoincidesWithSinglePageObject(xBody, extracted)) {
                return false;
            }
            return yq > CQuality::Level(strongTableLevel) || xq < SevenEighths(yq);
        }
        // A table that reads as a table of contents (a page-number column) never
        // takes a table of contents' rows; telling so needs the recognised text of
        // the column, which the table's structure does not carry here, so every table
        // is taken for an ordinary one.
        return xq < SevenEighths(yq);
    };
    auto pass = [&](auto& losers, auto& winners) {
        for (int i = losers.Size() - 1; i >= 0; i--) {
            for (auto* winner : winners) {
                if (beats(*losers[i], *winner)) {
                    DeleteAt(losers, i);
                    break;
                }
            }
        }
    };
    pass(found.tables, found.tablesOfContents);
    pass(found.tablesOfContents, found.tables);
    pass(found.pictures, found.tablesOfContents);
    pass(found.tablesOfContents, found.pictures);
    pass(found.pictures, found.tables);
    pass(found.tables, found.pictures);
    for (int i = found.tables.Size() - 1; i >= 0; i--) {
        if (OverlapsAnyVertically(*found.tables[i], found.tablesOfContents) ||
            OverlapsAnyVertically(*found.tables[i], found.pictures)) {
            DeleteAt(found.tables, i);
        }
    }
    for (int i = found.pictures.Size() - 1; i >= 0; i--) {
        if (OverlapsAnyVertically(*found.pictures[i], found.tablesOfContents) ||
            OverlapsAnyVertically(*found.pictures[i], found.tables)) {
            DeleteAt(found.pictures, i);
        }
    }
}

void CTextColumnExtractor::KeepSideTextOfLostTables(CParagraphList& paragraphs, CTextColumnFoundObjects& found) const {
    const auto isCaption = [&](const CParagraphDocumentModelObject* paragraph) {
        for (const CTableDocumentModelObject* table : found.tables) {
            const CCaptionParagraphs& captions = table->Captions();
            for (const CParagraphArray* list : {&captions.HeaderParagraphs, &captions.FooterParagraphs,
                                                &captions.LeftCaptions, &captions.RightCaptions}) {
                if (std::find(list->begin(), list->end(), paragraph) != list->end()) {
                    return true;
                }
            }
        }
        return false;
    };
    const OxObj::CArray<CDocumentModelObject*> objects = FoundObjectsOf(found);
    const int count = paragraphs.Size();
    const auto meetsColumn = [&](const CRectangularArea& rect) {
        const auto meets = [&](const CDocumentModelObject* object) { return object->Intersects(rect); };
        return std::any_of(objects.begin(), objects.end(), meets) ||
               std::any_of(paragraphs.begin(), paragraphs.begin() + count, meets);
    };
    for (int i = found.tableParagraphs.Size() - 1; i >= 0; i--) {
        CParagraphDocumentModelObject* paragraph = found.tableParagraphs[i];
        if (paragraph == nullptr || isCaption(paragraph)) {
            continue;
        }
        if (!meetsColumn(paragraph->Rect())) {
            paragraphs.Add(paragraph);
            found.tableParagraphs[i] = nullptr;
            found.tableParagraphs.DeleteAt(i);
            continue;
        }
        // The side text was read over the strip beside the table, the column's own
        // paragraphs there with it: only its lines that the column lacks are taken.
        for (CLineDocumentModelObject* line : paragraph->Lines()) {
            if (!meetsColumn(line->Rect())) {
                CParagraphDocumentModelObject* single = CParagraphDocumentModelObject::Create(0, 3);
                single->AddLine(line);
                single->Finish(parameters.F1);
                paragraphs.Add(single);
            }
        }
    }
}

OxObj::CArray<CDocumentModelObject*> CTextColumnExtractor::CollectColumnContents(CParagraphList& paragraphs,
                                                                                 CTextColumnFoundObjects& found) const {
    const OxObj::CArray<CDocumentModelObject*> objects = FoundObjectsOf(found);
    OxObj::CArray<const CDocumentModelObject*> blockers;
    for (const CDocumentModelObject* object : objects) {
        blockers.Add(object);
    }
    OxObj::QuickSort(blockers.Ptr(), blockers.Size(),
                     [](const CDocumentModelObject* a, const CDocumentModelObject* b) { return a->top < b->top; });
    // An object blocks the paragraphs that share its rows and its columns: text beside
    // it (flowing around a picture at the column's edge) reads on in the column. A line
    // of a blocked paragraph (over) is lost only where most of its text lies over the
    // object: its first word may be a letter-sized piece of the picture's edge.
    auto isBlocked = [&blockers](const CParagraphDocumentModelObject& paragraph, bool over = false) {
        OxObj::CArray<const CDocumentModelObject*> blocking;
        for (const CDocumentModelObject* blocker : blockers) {
            if (IsParagraphBlockedBy(paragraph, *blocker) && !LiesBesideParts(paragraph, *blocker)) {
                if (!over) {
                    return true;
                }
                blocking.Add(blocker);
            }
        }
        return !blocking.IsEmpty() && LiesOverHorizontally(paragraph, blocking);
    };
    // The one-line paragraph of a line, the drop cap (or null) with it.
    auto singleOf = [this](CLineDocumentModelObject* line, CDropCapDocumentModelObject* dropCap) {
        CParagraphDocumentModelObject* single = CParagraphDocumentModelObject::Create(0, 3);
        single->AddLine(line);
        single->SetDropCap(dropCap);
        single->Finish(parameters.F1);
        return single;
    };
    // The words of a line running into an object that lie beside every object (a
    // column line that the line extractor joined with a line inside a framed box in
    // the same rows), as a line of their own; null when none or all of them do. A
    // word reaching into an object goes with the line's part inside it.
    auto besidePartOf = [&blockers, this](const CLineDocumentModelObject& line, int tolerance) {
        std::unique_ptr<CLineDocumentModelObject> part(line.Clone());
        for (int i = part->Words().Size() - 1; i >= 0; i--) {
            for (const CDocumentModelObject* blocker : blockers) {
                if (!LiesBesideParts(*part->Words()[i], tolerance, *blocker)) {
                    part->RemoveWordAt(i);
                    break;
                }
            }
        }
        if (part->Words().IsEmpty() || part->Words().Size() == line.Words().Size()) {
            return static_cast<CLineDocumentModelObject*>(nullptr);
        }
        part->Finish(CLineRatingOptions{true, parameters.F2, parameters.F3, parameters.F1});
        return part.release();
    };

    OxObj::CArray<CDocumentModelObject*> contents;
    const int count = paragraphs.Size();
    std::vector<bool> blocked(static_cast<size_t>(count), false);
    for (int i = 0; i < count; i++) {
        blocked[i] = isBlocked(*paragraphs[i]);
        if (!blocked[i]) {
            continue;
        }
        // The lines of a blocked paragraph are read one by one: those beside the object
        // stay, those running into it go. A drop cap stays with the first line (leaving
        // such a paragraph out whole lost the text that runs on beside the object).
        // A "drop cap" inside one of the objects is a piece of it and stays with none.
        CDropCapDocumentModelObject* dropCap =
                HasOwnDropCap(*paragraphs[i], blockers) ? paragraphs[i]->DropCap() : nullptr;
        for (CLineDocumentModelObject* line : paragraphs[i]->Lines()) {
            CDropCapDocumentModelObject* lineDropCap = dropCap;
            CParagraphDocumentModelObject* single = singleOf(line, lineDropCap);
            dropCap = nullptr;
            if (!isBlocked(*single)) {
                paragraphs.Add(single);
                continue;
            }
            // Of a line running into an object its words beside it stay, as a line of
            // their own; the words inside are the object's. A line with no word wholly
            // beside stays whole unless most of its text lies over the object.
            const int tolerance = ObjectTolerance(*single);
            CLineDocumentModelObject* beside = besidePartOf(*line, tolerance);
            if (beside == nullptr) {
                if (isBlocked(*single, true)) {
                    delete single;
                } else {
                    paragraphs.Add(single);
                }
                continue;
            }
            delete single;
            single = singleOf(beside, lineDropCap);
            if (isBlocked(*single)) {
                // Words beside the object on both of its sides.
                delete single;
                delete beside;
                continue;
            }
            found.besideLines.Add(beside);
            paragraphs.Add(single);
        }
    }
    for (int i = 0; i < paragraphs.Size(); i++) {
        if (i >= count || !blocked[i]) {
            contents.Add(paragraphs[i]);
        }
    }
    for (CDocumentModelObject* object : objects) {
        contents.Add(object);
    }
    return contents;
}

// Hands everything the stages made and kept to the caller, in the order of the stages.
void MoveFoundObjects(CTextColumnFoundObjects& found, CModelObjectArray& objects, CImageObjectList& imageObjects) {
    MoveModelObjects(found.tablesOfContents, objects);
    MoveModelObjects(found.contentsLines, objects);
    MoveModelObjects(found.tables, objects);
    MoveModelObjects(found.tableLines, objects);
    MoveModelObjects(found.tableParagraphs, objects);
    MoveModelObjects(found.pictures, objects);
    MoveModelObjects(found.pictureLines, objects);
    MoveModelObjects(found.pictureParagraphs, objects);
    MoveModelObjects(found.besideLines, objects);
    imageObjects.AddListLast(found.contentsObjects);
    imageObjects.AddListLast(found.tableObjects);
    imageObjects.AddListLast(found.pictureObjects);
}
