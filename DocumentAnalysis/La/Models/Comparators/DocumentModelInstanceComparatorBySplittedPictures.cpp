#include "Models/Comparators/ColumnComparators.h"
#include "Models/Comparators/ShadowComparison.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/Search/NestedLayoutSearch.h"
#include "Models/Search/PagePartitionInstances.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"

#include <algorithm>
#include <vector>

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

// The picture extraction gives a hypothesis rated below this no picture quality at all:
// a picture rated at least this looks like a picture rather than text.
CQuality RealPictureQuality() { return CQuality::Level(512); }

void AddRealPictures(const CTextColumnDocumentModelObject& column, std::vector<CRectangularArea>& pictures) {
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() != DMOK_Picture) {
            continue;
        }
        const auto* picture = static_cast<const CPictureDocumentModelObject*>(object);
        if (picture->PictureQuality() >= RealPictureQuality() && !picture->PictureRect().IsEmpty()) {
            pictures.push_back(picture->PictureRect());
        }
    }
}

// The rectangles of the pictures that a reading holds, in its columns, its incuts'
// readings and the readings it wraps, that the picture extraction rated as pictures.
void CollectRealPictures(CDocumentModelInstance* x, std::vector<CRectangularArea>& pictures) {
    if (!x) {
        return;
    }
    if (auto* one = dynamic_cast<COnePictureDocumentModelInstance*>(x)) {
        if (one->Picture().PictureQuality() >= RealPictureQuality() && !one->Picture().PictureRect().IsEmpty()) {
            pictures.push_back(one->Picture().PictureRect());
        }
    } else if (auto* single = dynamic_cast<CSingleColumnDocumentModelInstance*>(x)) {
        AddRealPictures(single->Column(), pictures);
        for (const CAnalysedIncut& incut : single->AnalysedIncuts()) {
            CollectRealPictures(incut.Instance.Get(), pictures);
        }
    } else if (auto* multi = dynamic_cast<CMultyColumnDocumentModelInstance*>(x)) {
        for (const CTextColumnDocumentModelObject* column : multi->Columns()) {
            AddRealPictures(*column, pictures);
        }
        for (const CAnalysedIncut& incut : multi->Incuts()) {
            CollectRealPictures(incut.Instance.Get(), pictures);
        }
    } else if (auto* compound = dynamic_cast<CCompoundPageDocumentModelInstance*>(x)) {
        for (int i = 0; i < compound->GetSectionCount(); i++) {
            CollectRealPictures(compound->GetSection(i), pictures);
        }
    } else if (auto* nested = dynamic_cast<CNestedSearchInstance*>(x)) {
        CollectRealPictures(nested->GetInner(), pictures);
    } else if (auto* converted = dynamic_cast<CConvertedNestedInstance*>(x)) {
        CollectRealPictures(converted->GetInner(), pictures);
    } else if (auto* titles = dynamic_cast<CRunningTitlesDocumentModelInstance*>(x)) {
        CollectRealPictures(titles->GetInner(), pictures);
    } else {
        CollectRealPictures(x->GetLookThroughInner(), pictures);
    }
}

bool HoldsRealPicture(const CRectangularArea& r, const std::vector<CRectangularArea>& pictures) {
    for (const CRectangularArea& picture : pictures) {
        if (LiesInside(picture, r)) {
            return true;
        }
    }
    return false;
}

// The legacy reading keeps the picture R when one of its picture blocks covers at least
// half of it; otherwise it dropped the picture or read its area as text.
bool IsLostByLegacyBlocks(const CRectangularArea& r, CLA7StyleBlocksInstance& x) {
    OxObj::CPtr<CDocumentAnalysisResult> result = x.GetResult();
    for (int k = 0; k < result->GetBlockCount(); k++) {
        const CFoundBlock* block = result->GetBlock(k);
        if (block->GetKind() == FBK_Picture && 2 * RectOf(block->GetRect()).GetIntersectionArea(r, 0, 0) >= r.Area()) {
            return false;
        }
    }
    return true;
}

// Whether the reading y spoils the legacy reading's text: a picture of y cuts into a text
// block of the legacy reading that lies mostly outside it, one text block of y runs
// over two text blocks that the legacy reading gives side by side away from y's pictures
// (y reads its columns as one text), or y holds no text over most of the legacy
// reading's text away from its pictures (y drops that ink). What y holds of the pictures
// then does not make up for what it loses of the text.
// Whether more than half of the area of the text blocks lies under no text block of y.
bool DropsText(const std::vector<CRectangularArea>& blocks, CDocumentAnalysisResult& y) {
    std::int64_t total = 0;
    std::int64_t dropped = 0;
    for (const CRectangularArea& block : blocks) {
        bool held = false;
        for (int i = 0; i < y.GetBlockCount() && !held; i++) {
            held = y.GetBlock(i)->GetKind() == FBK_Text && RectOf(y.GetBlock(i)->GetRect()).Intersects(block);
        }
        total += block.Area();
        dropped += held ? 0 : block.Area();
    }
    return 2 * dropped > total;
}

bool SpoilsLegacyText(CDocumentAnalysisResult& legacy, CDocumentAnalysisResult& y,
                      const std::vector<CRectangularArea>& pictures) {
    std::vector<CRectangularArea> columns;
    for (int k = 0; k < legacy.GetBlockCount(); k++) {
        const CRectangularArea block = RectOf(legacy.GetBlock(k)->GetRect());
        if (legacy.GetBlock(k)->GetKind() != FBK_Text || block.IsEmpty()) {
            continue;
        }
        bool meets = false;
        for (const CRectangularArea& picture : pictures) {
            if (block.Intersects(picture)) {
                meets = true;
                if (2 * block.GetIntersectionArea(picture, 0, 0) < block.Area()) {
                    return true;
                }
            }
        }
        if (!meets) {
            columns.push_back(block);
        }
    }
    if (DropsText(columns, y)) {
        return true;
    }
    for (int i = 0; i < y.GetBlockCount(); i++) {
        const CRectangularArea text = RectOf(y.GetBlock(i)->GetRect());
        if (y.GetBlock(i)->GetKind() != FBK_Text) {
            continue;
        }
        for (size_t a = 0; a < columns.size(); a++) {
            for (size_t b = a + 1; b < columns.size(); b++) {
                const CRectangularArea& p = columns[a];
                const CRectangularArea& q = columns[b];
                const bool sideBySide =
                        (p.right <= q.left || q.right <= p.left) && p.top < q.bottom && q.top < p.bottom;
                if (sideBySide && text.Intersects(p) && text.Intersects(q)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Whether the picture R stands over or under text of the legacy reading, sharing columns
// with it, rather than in a margin beside all of its text, where shades of the binding or
// of the page's edge are read as pictures as well.
bool StandsAmongLegacyText(const CRectangularArea& r, CDocumentAnalysisResult& legacy) {
    for (int k = 0; k < legacy.GetBlockCount(); k++) {
        const CRectangularArea block = RectOf(legacy.GetBlock(k)->GetRect());
        if (legacy.GetBlock(k)->GetKind() == FBK_Text && block.left < r.right && r.left < block.right) {
            return true;
        }
    }
    return false;
}

// The legacy reading itself, under the wrappers whose rating is their inner reading's.
CLA7StyleBlocksInstance* DirectLegacyReading(CDocumentModelInstance* x) {
    while (x) {
        if (auto* legacy = dynamic_cast<CLA7StyleBlocksInstance*>(x)) {
            return legacy;
        }
        auto* titles = dynamic_cast<CRunningTitlesDocumentModelInstance*>(x);
        x = titles ? titles->GetInner() : x->GetLookThroughInner();
    }
    return nullptr;
}

} // namespace

namespace ColumnComparators {

int GetSplitScore(CDocumentModelInstance* x, CDocumentModelInstance* y) {
    if (!ReadsColumnsOrBlocks(x)) {
        return 0;
    }
    OxObj::CPtr<CDocumentAnalysisResult> result = y->GetResult();
    // The legacy reading is rated at a fixed level that measures nothing of the page. A
    // picture that y holds and the picture extraction rated as a picture, which the legacy
    // reading drops or reads as text, counts as broken up; and a legacy reading that loses
    // such a picture keeps nothing of its fixed rating's lead, so a reading holding the
    // page's pictures is not beaten by a rating that never looked at them.
    CLA7StyleBlocksInstance* legacy = DirectLegacyReading(x);
    std::vector<CRectangularArea> realPictures;
    if (legacy) {
        CollectRealPictures(y, realPictures);
    }
    int score = 0;
    bool lost = false;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() != FBK_Picture) {
            continue;
        }
        const CRectangularArea r = RectOf(block->GetRect());
        const bool lostReal = legacy && HoldsRealPicture(r, realPictures) && IsLostByLegacyBlocks(r, *legacy) &&
                              StandsAmongLegacyText(r, *legacy->GetResult());
        lost = lost || lostReal;
        if (lostReal || IsPictureSplit(r, x)) {
            score -= 12;
        }
    }
    if (lost && !SpoilsLegacyText(*legacy->GetResult(), *result, realPictures)) {
        score -= CQuality::Interpolate(0, 128, legacy->GetQuality());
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
