// Whether the incuts of a business-letter reading are real incuts, or only pictures,
// drop capitals or wide text lines of the competing reading.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Models/Comparators/ColumnComparators.h"
#include "Models/Search/PagePartitionInstances.h"

namespace {

// A line of the single column wider than two thirds of it and read with confidence.
constexpr int WideLineQuality = 682;
constexpr int MaxIncutScore = 24;

bool LiesInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The line covers the rectangle, with a pixel to spare at its ends and half its text
// height above and below.
bool IsCoveredByLine(const CLineDocumentModelObject& line, const CRectangularArea& test) {
    const int half = (line.LowerBound() - line.UpperBound()) / 2;
    return line.left - 1 <= test.left && test.right <= line.right + 1 && line.top - half <= test.top &&
           test.bottom <= line.bottom + half;
}

const CParagraphDocumentModelObject* ParagraphAt(const CDocumentModelObject* object) {
    if (object == nullptr) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorOfBusinessLetterWithIncut", 69);
        return nullptr;
    }
    return object->Kind() == DMOK_Paragraph ? static_cast<const CParagraphDocumentModelObject*>(object) : nullptr;
}

} // namespace

namespace ColumnComparators {

int CountIncutLines(const CSingleColumnDocumentModelInstance& single) {
    // Without a line span or a text height the pitch is not a length: such an incut
    // gives no line count rather than a division by a pitch of 0 or less.
    const int pitch = single.GetLineSpan() + single.GetTextHeight();
    int sum = 0;
    for (const CAnalysedIncut& incut : single.AnalysedIncuts()) {
        if (pitch <= 0) {
            continue;
        }
        sum += (incut.Incut.rect.Height() / pitch) * 2 / 3;
    }
    return std::min(sum, 14);
}

int GetIncutScore(CDocumentModelInstance* x, CDocumentModelInstance* y) {
    const CBusinessLetterDocumentModelInstance* letter = FindBusinessLetterInstance(x);
    if (!letter || FindBusinessLetterInstance(y)) {
        return 0;
    }
    Rgn::CRegion pictures;
    OxObj::CPtr<CDocumentAnalysisResult> result = y->GetResult();
    for (int i = 0; i < result->GetBlockCount(); i++) {
        const CFoundBlock* block = result->GetBlock(i);
        if (block->GetKind() == FBK_Picture) {
            Rgn::CRegion united;
            Rgn::Unite(united, pictures, block->GetRegion());
            pictures = united;
        }
    }
    OxObj::CArray<const CDropCapDocumentModelObject*> dropCaps;
    OxObj::CArray<const CLineDocumentModelObject*> wideLines;
    const CSingleColumnDocumentModelInstance* single = FindSingleColumnInstance(y);
    if (single) {
        const CTextColumnDocumentModelObject& column = single->Column();
        const int width = column.Width();
        for (const CDocumentModelObject* object : column.Objects()) {
            const CParagraphDocumentModelObject* paragraph = ParagraphAt(object);
            if (!paragraph) {
                continue;
            }
            if (paragraph->DropCap()) {
                dropCaps.Add(paragraph->DropCap());
            }
            for (const CLineDocumentModelObject* line : paragraph->Lines()) {
                if (line->Width() > 2 * width / 3 && line->Quality() > WideLineQuality) {
                    wideLines.Add(line);
                }
            }
        }
    }
    // An incut is tested a typographic point inside its edges.
    const int point = PointsToPixels(1, letter->GetStore()->GetExtractedObjects().ExtractionResolution());
    int score = 0;
    bool flagged = false;
    for (const CTextColumnDocumentModelObject* incut : letter->GetIncuts()) {
        const int left = incut->left + point;
        const int top = incut->top + point;
        const CRectangularArea test(left, top, std::max(left, incut->right - point),
                                    std::max(top, incut->bottom - point));
        if (pictures.ContainsRect(test.ToRect())) {
            continue;
        }
        flagged = true;
        const bool dropCap = std::any_of(dropCaps.begin(), dropCaps.end(), [&](const CDropCapDocumentModelObject* cap) {
            return LiesInside(*cap, test);
        });
        const bool wideLine =
                std::any_of(wideLines.begin(), wideLines.end(),
                            [&](const CLineDocumentModelObject* line) { return IsCoveredByLine(*line, test); });
        if (dropCap) {
            score -= 10;
        } else if (wideLine) {
            score -= 16;
        } else if (pictures.IntersectsRect(test.ToRect())) {
            score += 12;
        } else {
            score += 24;
        }
    }
    if (flagged) {
        return std::clamp(score, -MaxIncutScore, MaxIncutScore);
    }
    if (letter->GetIncuts().IsEmpty()) {
        return 0;
    }
    // Every incut lies in the other reading's pictures: the letter only cut them out.
    return -(10 + (single ? CountIncutLines(*single) : 0));
}

} // namespace ColumnComparators

int CompareBusinessLetterWithIncutModel(const CDocumentModelContext& /*context*/, CDocumentModelInstance* first,
                                        CDocumentModelInstance* second) {
    if (!first || !second) {
        OX_INTERNAL_ERROR_AT("DocumentModelInstanceComparatorOfBusinessLetterWithIncut", 87);
        return 0;
    }
    return ColumnComparators::GetIncutScore(first, second) - ColumnComparators::GetIncutScore(second, first);
}
