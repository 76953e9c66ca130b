/*
 * Holds a finished multi-column reading and turns it into the two things derived from it: the
 * region its objects cover and the list of found blocks in reading order. The constructor takes
 * over the contents of the containers passed in and derives text height and line span from the
 * columns at once. The region and the result are built from the same stored columns, incuts,
 * header and footer. The quality and alignment are kept as the caller computed them.
 */
#include "Models/MultiColumn/MultyColumnDocumentModelInstance.h"

#include <algorithm>

#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Stages/ResultCreation/DocumentAnalysisResultCreator.h"

namespace {

// The weighted mean rounded to the nearest integer, halves away from zero; -1
// without weight.
int RoundedMean(std::int64_t total, std::int64_t weight) {
    if (weight == 0) {
        return -1;
    }
    // Integer division truncates toward zero, so half the weight is moved in the direction of the
    // sign first: 7 over 2 gives 4, and -7 over 2 gives -4.
    return static_cast<int>(total >= 0 ? (total + weight / 2) / weight : (total - weight / 2) / weight);
}

// Both the objects region and the result go through here for each incut, so an incut stored
// without a nested reading raises the internal error there, not at construction.
CDocumentModelInstance& ReadingOf(const CIncutLayout& incut) {
    if (incut.Instance.IsNull()) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    return *incut.Instance;
}

// An incut with the index of the leftmost column it overlaps in x, or -1 for none. It points into
// the incuts array, which must not change while these records are in use.
struct CPlacedIncut {
    const CIncutLayout* Incut;
    int Column;
};

} // namespace

CMultyColumnDocumentModelInstance::CMultyColumnDocumentModelInstance(
        const Rgn::CRegion& region, CImagesAndObjectsStore* store, CTextColumnArray& columnsIn,
        CModelObjectArray& objectsIn, CImageObjectList& listIn, CDocumentModelInstance* headerIn,
        CDocumentModelInstance* footerIn, CIncutLayoutArray& incutsIn, CQuality quality, int alignment)
    : CDocumentModelInstance(region, store), header(headerIn), footer(footerIn), quality(quality),
      alignment(alignment) {
    columnsIn.MoveTo(columns);
    objectsIn.MoveTo(objects);
    list.AddListLast(listIn);
    incutsIn.MoveTo(incuts);
    if (columns.Size() < 2) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelInstance", 196);
        return;
    }
    // Reads the member columns, so it has to follow the moves above; on the error path the
    // measures keep their initial -1.
    CalculateSizeMeasures();
}

CMultyColumnDocumentModelInstance::~CMultyColumnDocumentModelInstance() {
    incuts.DeleteAll();
    columns.DeleteAll();
    objects.DeleteAll();
}

void CMultyColumnDocumentModelInstance::CalculateSizeMeasures() {
    std::int64_t heights = 0;
    std::int64_t heightWeight = 0;
    std::int64_t spans = 0;
    std::int64_t spanWeight = 0;
    for (const CTextColumnDocumentModelObject* column : columns) {
        const int lines = column->LineCount();
        // Columns are weighted by their lines: 30 lines of height 20 and 10 lines of height 26
        // give 860 / 40, rounded to 22. A column without lines has no say.
        if (lines >= 1) {
            heights += static_cast<std::int64_t>(column->TextHeight()) * lines;
            heightWeight += lines;
        }
        // Only neighbouring lines of one paragraph form a pair, so 10 lines in 3 paragraphs count
        // as 7 gaps.
        const int pairs = lines - column->ParagraphCount();
        if (pairs >= 1) {
            spans += static_cast<std::int64_t>(column->LineGap()) * pairs;
            spanWeight += pairs;
        }
    }
    textHeight = RoundedMean(heights, heightWeight);
    lineSpan = RoundedMean(spans, spanWeight);
}

Rgn::CRegion CMultyColumnDocumentModelInstance::GetObjectsRegion() {
    Rgn::CRegion region(columns[0]->Rect().ToRect());
    const auto add = [&region](const Rgn::CRegion& part) {
        Rgn::CRegion united;
        Rgn::Unite(united, region, part);
        region = united;
    };
    for (int i = 1; i < columns.Size(); i++) {
        const CRectangularArea& previous = columns[i - 1]->Rect();
        const CRectangularArea& current = columns[i]->Rect();
        // Fills the gutter from middle to middle over the height both columns share. Columns at x
        // 100-300 and 340-540, y 50-900 and 80-850, give a bridge of x 200-440, y 80-850; without
        // a shared height there is none.
        const CRectangularArea bridge((previous.left + previous.right) / 2, std::max(previous.top, current.top),
                                      (current.left + current.right) / 2, std::min(previous.bottom, current.bottom));
        if (!bridge.IsEmpty()) {
            add(Rgn::CRegion(bridge.ToRect()));
        }
        add(Rgn::CRegion(current.ToRect()));
    }
    for (const CIncutLayout& incut : incuts) {
        add(ReadingOf(incut).ObjectsRegion());
    }
    for (CDocumentModelInstance* reading : {header.Get(), footer.Get()}) {
        if (reading) {
            add(reading->ObjectsRegion());
        }
    }
    return region;
}

OxObj::CPtr<CDocumentAnalysisResult> CMultyColumnDocumentModelInstance::CreateAnalysisResult() {
    std::vector<CPlacedIncut> above;
    std::vector<CPlacedIncut> below;
    std::vector<CPlacedIncut> other;
    for (const CIncutLayout& incut : incuts) {
        const CRectangularArea& r = incut.Incut.rect;
        const auto overlaps = [&r](const CTextColumnDocumentModelObject& c) {
            // Strict comparisons: an incut that merely touches a column's edge does not overlap
            // it.
            return c.left < r.right && r.left < c.right;
        };
        int first = -1;
        for (int i = 0; i < columns.Size() && first < 0; i++) {
            if (overlaps(*columns[i])) {
                first = i;
            }
        }
        std::vector<CPlacedIncut>* target = &other;
        // Walks the unbroken run of overlapped columns, and the first one lying wholly below or
        // above the incut decides. An incut beside column 0 but above column 1 therefore counts as
        // above; one beside them all, or overlapping none, stays in the other group.
        for (int i = first; first >= 0 && i < columns.Size() && overlaps(*columns[i]); i++) {
            if (columns[i]->top >= r.bottom) {
                target = &above;
                break;
            }
            if (r.top >= columns[i]->bottom) {
                target = &below;
                break;
            }
        }
        target->push_back(CPlacedIncut{&incut, first});
    }
    for (auto* list : {&above, &below, &other}) {
        // Orders by leftmost column, then by top; incuts equal in both keep their stored order,
        // and those over no column (-1) come first.
        std::stable_sort(list->begin(), list->end(), [](const CPlacedIncut& a, const CPlacedIncut& b) {
            if (a.Column != b.Column) {
                return a.Column < b.Column;
            }
            return a.Incut->Incut.rect.top < b.Incut->Incut.rect.top;
        });
    }
    CDocumentAnalysisResultCreator creator(GetStore()->GetExtractedObjects());
    if (header) {
        creator.PassResult(header->GetResult());
    }
    for (const CPlacedIncut& placed : above) {
        creator.PassResult(ReadingOf(*placed.Incut).GetResult());
    }
    for (const CTextColumnDocumentModelObject* column : columns) {
        creator.AddModelObject(column, column->Region());
    }
    for (const auto* list : {&below, &other}) {
        for (const CPlacedIncut& placed : *list) {
            creator.PassResult(ReadingOf(*placed.Incut).GetResult());
        }
    }
    if (footer) {
        creator.PassResult(footer->GetResult());
    }
    return creator.GetResult();
}

CMultyColumnDocumentModelInstance* FindMultyColumnInstance(CDocumentModelInstance* instance) {
    return FindWrappedInstance<CMultyColumnDocumentModelInstance>(instance);
}
