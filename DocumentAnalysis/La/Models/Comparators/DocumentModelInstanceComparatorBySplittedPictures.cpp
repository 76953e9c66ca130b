#include "Models/Comparators/ColumnComparators.h"
#include "Models/Comparators/ShadowComparison.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"

namespace {

// A picture that a legacy reading gives as this many blocks or more is broken up by it:
// its parts read as text, or as pieces of pictures among text.
constexpr int brokenPictureBlocks = 2;

bool LiesInside(const CRectangularArea& a, const CRectangularArea& b) {
    return a.IsEmpty() || (b.left <= a.left && a.right <= b.right && b.top <= a.top && a.bottom <= b.bottom);
}

CRectangularArea RectOf(const CRect16& rect) { return CRectangularArea(rect.Left, rect.Top, rect.Right, rect.Bottom); }

// The picture R is split when part of it stays a picture of the column and an incut
// meeting it finds another picture inside it.
bool IsSplitInColumn(const CRectangularArea& r, const CTextColumnDocumentModelObject& column,
                     const OxObj::CArray<CAnalysedIncut>& incuts) {
    if (!(column.left <= r.left && r.right <= column.right)) {
        return false;
    }
    bool held = false;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Picture &&
            LiesInside(static_cast<const CPictureDocumentModelObject*>(object)->PictureRect(), r)) {
            held = true;
            break;
        }
    }
    if (!held) {
        return false;
    }
    for (const CAnalysedIncut& incut : incuts) {
        const CRectangularArea& i = incut.Incut.rect;
        if (!(i.left < r.right && r.left < i.right && i.top < r.bottom && r.top < i.bottom)) {
            continue;
        }
        if (incut.Instance.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorBySplittedPictures", 0);
            continue;
        }
        OxObj::CPtr<CDocumentAnalysisResult> result = incut.Instance->GetResult();
        for (int k = 0; k < result->GetBlockCount(); k++) {
            const CFoundBlock* block = result->GetBlock(k);
            if (block->GetKind() == FBK_Picture && LiesInside(RectOf(block->GetRect()), r)) {
                return true;
            }
        }
    }
    return false;
}

// The picture R is broken up by the legacy reading when several of its blocks lie inside
// R: the legacy reading, rated at a fixed level, would otherwise win over a reading that
// found the picture whole whenever that one rates a little lower for its text.
bool IsBrokenByLegacyBlocks(const CRectangularArea& r, CLA7StyleBlocksInstance& x) {
    OxObj::CPtr<CDocumentAnalysisResult> result = x.GetResult();
    int inside = 0;
    for (int k = 0; k < result->GetBlockCount(); k++) {
        const CRectangularArea block = RectOf(result->GetBlock(k)->GetRect());
        inside += !block.IsEmpty() && LiesInside(block, r) ? 1 : 0;
    }
    return inside >= brokenPictureBlocks;
}

// The readings that a running-titles reading or a compound page wraps, each tested on its
// own: a body read without its running titles, or a section of a compound page, breaks a
// picture up just as the same reading of the whole page would.
template <typename Test>
bool AnyWrappedReading(CDocumentModelInstance* x, const Test& test) {
    if (auto* titles = dynamic_cast<CRunningTitlesDocumentModelInstance*>(x)) {
        return titles->GetInner() && AnyWrappedReading(titles->GetInner(), test);
    }
    if (auto* compound = dynamic_cast<CCompoundPageDocumentModelInstance*>(x)) {
        for (int i = 0; i < compound->GetSectionCount(); i++) {
            if (compound->GetSection(i) && AnyWrappedReading(compound->GetSection(i), test)) {
                return true;
            }
        }
        return false;
    }
    return test(x);
}

bool ReadsColumnsOrBlocks(CDocumentModelInstance* x) {
    return AnyWrappedReading(x, [](CDocumentModelInstance* reading) {
        return dynamic_cast<CMultyColumnDocumentModelInstance*>(reading) ||
               dynamic_cast<CSingleColumnDocumentModelInstance*>(reading) ||
               dynamic_cast<CLA7StyleBlocksInstance*>(reading);
    });
}

bool IsPictureSplitByReading(const CRectangularArea& r, CDocumentModelInstance* x) {
    if (auto* legacy = dynamic_cast<CLA7StyleBlocksInstance*>(x)) {
        return IsBrokenByLegacyBlocks(r, *legacy);
    }
    if (const auto* multi = dynamic_cast<const CMultyColumnDocumentModelInstance*>(x)) {
        for (const CTextColumnDocumentModelObject* column : multi->Columns()) {
            if (IsSplitInColumn(r, *column, multi->Incuts())) {
                return true;
            }
        }
        return false;
    }
    if (const auto* single = dynamic_cast<const CSingleColumnDocumentModelInstance*>(x)) {
        return IsSplitInColumn(r, single->Column(), single->AnalysedIncuts());
    }
    return false;
}

bool IsPictureSplit(const CRectangularArea& r, CDocumentModelInstance* x) {
    return AnyWrappedReading(x, [&r](CDocumentModelInstance* reading) { return IsPictureSplitByReading(r, reading); });
}

} // namespace

namespace ColumnComparators {

int GetSplitScore(CDocumentModelInstance* x, CDocumentModelInstance* y) {
    if (!ReadsColumnsOrBlocks(x)) {
        return 0;
    }
    OxObj::CPtr<CDocumentAnalysisResult> result = y->GetResult();
    int score = 0;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() == FBK_Picture && IsPictureSplit(RectOf(block->GetRect()), x)) {
            score -= 12;
        }
    }
    return score;
}

} // namespace ColumnComparators

int CompareBySplittedPictures(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                              CDocumentModelInstance* second) {
    return ColumnComparators::GetSplitScore(first, second) - ColumnComparators::GetSplitScore(second, first);
}

void RegisterColumnComparators() {
    SetModelInstanceCriterion("CompareByTextColumns", &CompareByTextColumns);
    SetModelInstanceCriterion("CompareByRunningTitles", &CompareByRunningTitles);
    SetModelInstanceCriterion("CompareByShadow", &CompareByShadow);
    SetModelInstanceCriterion("CompareByDoublePage", &CompareByDoublePage);
    SetModelInstanceCriterion("CompareByTables", &CompareByTables);
    SetModelInstanceCriterion("CompareBySplittedPictures", &CompareBySplittedPictures);
    SetModelInstanceCriterion("CompareBusinessLetterWithTableOfContents", &CompareBusinessLetterWithTableOfContents);
    SetModelInstanceCriterion("CompareBusinessLetterWithIncutModel", &CompareBusinessLetterWithIncutModel);
}

void RegisterMultiColumnDocumentModels() {
    RegisterMultyColumnModel();
    RegisterColumnComparators();
}
