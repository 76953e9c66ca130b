/*
 * Builds a text column from lines already extracted: paragraphs first, then optional tables of
 * contents, tables and pictures, then the conflicts between them, and last the assembled and rated
 * column. The stages share one set of found objects, and each step relies on what the one before
 * left there, so their order matters. Incuts play two parts: their full rows are closed to the
 * object stages, while the final region loses only a fitted rectangle for each incut that survives
 * filtering. Ownership passes to the caller only once the column is accepted.
 */
#include "Stages/TextColumns/TextColumnExtractor.h"

#include <algorithm>
#include <memory>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphDropCapCorrector.h"
#include "Stages/TextColumns/TextColumnTables.h"

namespace {

// A column is kept from a quarter of the quality scale on.
const int minColumnQualityLevel = 256;

// Rounds the half of an odd sum up where plain division drops it: 181 gives 91, not 90. Right and
// bottom edges use it, while left and top edges truncate.
int CeilingHalf(int sum) { return (sum + 1) / 2; }

// The table stage's finds join the column's other found objects.
void AddTables(CColumnTables& tables, CTextColumnFoundObjects& found) {
    // The table stage's result is a local of the calling block, so its objects have to move out
    // before that block ends.
    tables.Tables.MoveTo(found.tables);
    tables.SideLines.MoveTo(found.tableLines);
    tables.SideParagraphs.MoveTo(found.tableParagraphs);
    found.tableObjects.AddListLast(tables.SideObjects);
}

} // namespace

// Only the edge on the incut's side moves: with bounds from 0 to 500, a left incut from 20 to 100
// becomes 0 to 100. Any other side value returns the rectangle unchanged.
CRectangularArea WidenIncutToSide(const CTextColumnIncut& incut, const CRectangularArea& bounds) {
    CRectangularArea rect = incut.rect;
    if (incut.side == IS_Left) {
        rect.left = bounds.left;
    } else if (incut.side == IS_Right) {
        rect.right = bounds.right;
    }
    return rect;
}

CTextColumnDocumentModelObject* CTextColumnExtractor::ExtractColumnFull(
        CLineArray& linesIn, CDropCapArray& dropCapsIn, OxObj::CArray<CImageObject*>& noiseIn,
        OxObj::CArray<CLineInterval>& failureIntervalsIn, CImageObjectList& imageObjectsIn,
        CTextColumnIncutArray& incuts, CModelObjectArray& objects, CImageObjectList& imageObjects) {
    // The four arrays are taken over at once, so the caller's are emptied even when the result is
    // null.
    CLineArray lines(std::move(linesIn));
    CDropCapArray dropCaps(std::move(dropCapsIn));
    OxObj::CArray<CImageObject*> noise(std::move(noiseIn));
    OxObj::CArray<CLineInterval> failureIntervals(std::move(failureIntervalsIn));
    CExtractedImageObjects& extracted = ExtractedObjects();

    // The table of contents stage requires the lines in this order and raises an internal error
    // otherwise.
    OxObj::QuickSort(lines.Ptr(), lines.Size(), CLineDocumentModelObject::CompareByLowerBound);
    SortByTopAndLeft(noise);
    OxObj::QuickSort(failureIntervals.Ptr(), failureIntervals.Size(),
                     [](const CLineInterval& a, const CLineInterval& b) { return a.start < b.start; });
    OxObj::QuickSort(incuts.Ptr(), incuts.Size(),
                     [](const CTextColumnIncut& a, const CTextColumnIncut& b) { return a.rect.top < b.rect.top; });
    if (lines.IsEmpty()) {
        return nullptr;
    }

    CParagraphList paragraphs;
    // The flags go in as F2, F3, F1; all are bool, so the compiler would not notice a swap.
    CParagraphBuilder builder(lines, dropCaps, noise, failureIntervals, extracted, parameters.F2, parameters.F3,
                              parameters.F1);
    builder.BuildParagraphs(paragraphs);
    SortByTopAndLeft(paragraphs);
    if (paragraphs.IsEmpty()) {
        return nullptr;
    }

    // The drop capitals reconsidered over the column's paragraphs and incuts.
    CParagraphDropCapCorrector corrector(Region(), extracted, !M0, parameters.F1);
    corrector.Correct(paragraphs, incuts, dropCaps, noise);
    // The correction may change all four collections, for instance by turning a rejected drop cap
    // into an incut, so the earlier sorting no longer holds.
    SortByTopAndLeft(paragraphs);
    SortByTopAndLeft(dropCaps);
    SortByTopAndLeft(noise);
    OxObj::QuickSort(incuts.Ptr(), incuts.Size(),
                     [](const CTextColumnIncut& a, const CTextColumnIncut& b) { return a.rect.top < b.rect.top; });

    // Noise inside a paragraph belongs to its text.
    for (int i = noise.Size() - 1; i >= 0; i--) {
        for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
            if (paragraph->ContainsWithTolerance(*noise[i], 0, 0)) {
                noise.DeleteAt(i);
                break;
            }
        }
    }
    const Rgn::CRegion objectArea = ObjectArea(incuts);
    // Incuts whose rows together cover the whole region give no column, even though paragraphs
    // were found.
    if (objectArea.IsEmpty()) {
        return nullptr;
    }
    CTextColumnFoundObjects found;
    if (M1) {
        ExtractTablesOfContents(objectArea, lines, failureIntervals, found);
    }
    if (M2) {
        CColumnTables tables;
        FindColumnTables(objectArea, *parameters.Store, paragraphs, TableOptions(), tables);
        AddTables(tables, found);
    }
    if (M4) {
        ExtractPictures(objectArea, paragraphs, noise, found);
    }
    ResolveConflicts(objectArea, found);
    // Needs the conflicts settled, since it tests the side text against the objects that remain.
    KeepSideTextOfLostTables(paragraphs, found);
    RemoveNoiseInsideObjects(found, noise);
    if (M4) {
        ReadCaptionsLeftAtPictures(paragraphs, found);
    }

    // This also appends one-line paragraphs to the paragraph list, so the list must not be handed
    // over earlier.
    const OxObj::CArray<CDocumentModelObject*> contents = CollectColumnContents(paragraphs, found);
    if (contents.IsEmpty()) {
        return nullptr;
    }
    std::unique_ptr<CTextColumnDocumentModelObject> column(CTextColumnDocumentModelObject::Create());
    column->AddObjects(contents);
    column->Clean(extracted, parameters.F3, parameters.F4);
    column->Finish();
    if (column->Quality() < CQuality::Level(minColumnQualityLevel)) {
        return nullptr;
    }

    // Filtering comes first so that a dropped incut's area stays in the column's region.
    FilterIncuts(*column, incuts);
    column->Region() = ExtractionRegion(incuts);

    // No null return follows, so the caller's arrays can be filled now. Blocked paragraphs move
    // too, although the column does not refer to them.
    MoveModelObjects(lines, objects);
    MoveModelObjects(dropCaps, objects);
    MoveModelObjects(paragraphs, objects);
    imageObjects.AddListLast(imageObjectsIn);
    MoveFoundObjects(found, objects, imageObjects);
    return column.release();
}

void CTextColumnExtractor::FilterIncuts(const CTextColumnDocumentModelObject& column, CTextColumnIncutArray& incuts) {
    for (int i = incuts.Size() - 1; i >= 0; i--) {
        bool keep = incuts[i].rect.Intersects(column);
        for (const CDocumentModelObject* object : column.Objects()) {
            // One table or picture touching the incut is enough to drop it; paragraphs and tables
            // of contents do not count against it, and any other kind is an internal error.
            switch (object->Kind()) {
            case DMOK_Table:
            case DMOK_Picture:
                keep = keep && !incuts[i].rect.Intersects(*object);
                break;
            case DMOK_Paragraph:
            case DMOK_TableOfContents:
                break;
            default:
                OX_INTERNAL_ERROR_AT("TextColumnExtractor.cpp", 789);
            }
        }
        if (!keep) {
            incuts.DeleteAt(i);
        }
    }
}

CColumnTableOptions CTextColumnExtractor::TableOptions() const {
    CColumnTableOptions options;
    options.TextHypotheses = M3;
    options.AnalyzerMode = M6;
    options.CaptionFlags = {parameters.F1, parameters.F2, parameters.F3, parameters.F4};
    return options;
}

Rgn::CRegion CTextColumnExtractor::ObjectArea(const CTextColumnIncutArray& incuts) const {
    Rgn::CRegion area = Region();
    const CRectangularArea bounds = CRectangularArea::FromRect(Region().GetBoundingRect());
    for (const CTextColumnIncut& incut : incuts) {
        // Takes the incut's rows out at full width: in a region with rows 0 to 900, an incut at
        // 300 to 400 leaves 0 to 300 and 400 to 900.
        const CRectangularArea across(bounds.left, incut.rect.top, bounds.right, incut.rect.bottom);
        area.Combine(Rgn::CRegion(across.ToRect()), Rgn::SubtractRuns);
    }
    return area;
}

Rgn::CRegion CTextColumnExtractor::ExtractionRegion(const CTextColumnIncutArray& incuts) const {
    Rgn::CRegion area = Region();
    for (const CTextColumnIncut& incut : incuts) {
        // Each cut is measured against the full region, not the shrinking one, so the order of the
        // incuts does not affect the result.
        area.Combine(Rgn::CRegion(CutRectangle(incut).ToRect()), Rgn::SubtractRuns);
    }
    return area;
}

// Fits the cut between the incut and the objects it holds. Take a left incut widened to 0 to 100,
// rows 200 to 300, holding objects at 30 to 81, rows 210 to 291: the cut becomes 0 to 91, rows 205
// to 296.
CRectangularArea CTextColumnExtractor::CutRectangle(const CTextColumnIncut& incut) const {
    const CRectangularArea widened = WidenIncutToSide(incut, CRectangularArea::FromRect(Region().GetBoundingRect()));
    Rgn::CRegion inside(widened.ToRect());
    inside.Combine(Region(), Rgn::IntersectRuns);
    const CRectangularArea insideBounds = CRectangularArea::FromRect(inside.GetBoundingRect());
    // The page objects that the incut holds: within the incut's part of the column.
    CRectangularArea held;
    CExtractedImageObjects& extracted = ExtractedObjects();
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&extracted.Objects()),
                                   static_cast<CImageObjectList*>(&extracted.WhiteObjects()),
                                   static_cast<CImageObjectList*>(&extracted.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&extracted.DottedSeparators())}) {
        for (const CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            // A quick rejection by rectangle; the shape test below is still needed because the
            // region may not fill its bounding rectangle.
            if (!insideBounds.ContainsWithTolerance(*object, 0, 0)) {
                continue;
            }
            Rgn::CRegion shape;
            object->GetRegion(shape);
            if (inside.Contains(shape)) {
                held.Union(held, *object);
            }
        }
    }
    // Without held objects there is no midpoint to take, so the whole widened incut is cut.
    if (held.IsEmpty()) {
        return widened;
    }
    // Halfway between the incut's edges and its objects', keeping the edge on its side.
    CRectangularArea cut((widened.left + held.left) / 2, (widened.top + held.top) / 2,
                         CeilingHalf(widened.right + held.right), CeilingHalf(widened.bottom + held.bottom));
    // The midpoint would pull the outer edge inwards, to 15 in the example above, and leave a
    // strip of column outside the incut.
    if (incut.side == IS_Left) {
        cut.left = widened.left;
    } else if (incut.side == IS_Right) {
        cut.right = widened.right;
    }
    return cut;
}
