#pragma once

// A paragraph of a page interpretation (kind 3): a run of text lines, sorted top to
// bottom, that a paragraph builder judged to belong together, with an optional drop
// cap. Finish computes the rectangle, the line statistics (text height, line gap,
// edges, first-line indent, word gap) and a quality that rates how paragraph-like
// the run is. Neither the lines nor the drop cap are owned.
//
// Alignment codes: 0 none, 1 left, 2 right, 3 both edges, 4 centred. Category 0 is
// body text; categories 1 to 3 are told apart by the text columns.

#include "Page/Interpretation/DropCapDocumentModelObject.h"
#include "Page/Interpretation/LineDocumentModelObject.h"

class CParagraphDocumentModelObject : public CDocumentModelObject {
public:
    static CParagraphDocumentModelObject* Create(int alignment, int category);

    // Inserts the line after every line whose LowerBound is <= its own; internal
    // error ("ParagraphDocumentModelObject" 40) for a null line. Clears IsFinished.
    void AddLine(CLineDocumentModelObject* line);
    // Appends the lines and sorts all by LowerBound; internal errors 51 for an empty
    // array and 53 for a null entry. Clears IsFinished.
    void AddLines(const OxObj::CArray<CLineDocumentModelObject*>& lines);
    // Null removes the drop cap; a drop cap without letters is internal error 64.
    void SetDropCap(CDropCapDocumentModelObject* dropCap);
    // Recomputes everything from finished lines; relaxed softens the height and gap terms.
    void Finish(bool relaxed);
    void SetCategory(int value) { category = value; }
    // Replaces the first-line indent and the edges that Finish computed; internal
    // error ("ParagraphDocumentModelObject" 244) unless 0 <= left <= centre <= right.
    void SetIndentAndEdges(int indent, int left, int centre, int right);

    bool IsFinished() const { return isFinished; }
    int Alignment() const { return alignment; }
    int Category() const { return category; }
    const OxObj::CArray<CLineDocumentModelObject*>& Lines() const { return lines; }
    CDropCapDocumentModelObject* DropCap() const { return dropCap; }

    CQuality Quality() const { return Finished(quality); }
    // The median band height of the lines; -1 without lines.
    int TextHeight() const { return Finished(textHeight); }
    // The median gap between consecutive lines; -1 with fewer than two lines.
    int LineGap() const { return Finished(lineGap); }
    // More lines have text bounds than not.
    bool MostlyTextBounds() const { return Finished(mostlyTextBounds); }
    int FirstLineIndent() const { return Finished(firstLineIndent); }
    int LeftEdge() const { return Finished(leftEdge); }
    int RightEdge() const { return Finished(rightEdge); }
    int Centre() const { return Finished(centre); }
    int AverageWordGap() const { return Finished(averageWordGap); }
    // The distance from one line to the next: text height plus line gap, the text
    // height for one line. Internal error ("ParagraphDocumentModelObject.h" 190)
    // without lines or before Finish.
    int LineStep() const {
        if (!isFinished || lines.IsEmpty()) {
            OX_INTERNAL_ERROR_AT("ParagraphDocumentModelObject.h", 190);
            return -1;
        }
        return lineGap == -1 ? textHeight : textHeight + lineGap;
    }

private:
    CParagraphDocumentModelObject(int alignment, int category);

    CQuality quality;
    int alignment = 0;
    int category = 3;
    int textHeight = -1;
    int lineGap = -1;
    bool mostlyTextBounds = false;
    int firstLineIndent = 0;
    int leftEdge = -1;
    int rightEdge = -1;
    int centre = -1;
    int averageWordGap = -1;
    OxObj::CArray<CLineDocumentModelObject*> lines;
    CDropCapDocumentModelObject* dropCap = nullptr;
    bool isFinished = false;

    template <class T>
    T Finished(T value) const {
        OX_ASSERT(isFinished);
        return value;
    }

    void CalculateRect();
    void CalculateTextHeight();
    void CalculateLineGap();
    void CalculateAverageWordGap();
    void CalculateEdges();
    CQuality CalculateQuality(bool relaxed) const;
    CQuality RateLines() const;
    CQuality RateHeights() const;
    CQuality RateGaps() const;
};

// How far a finished paragraph (and each of its words) may reach into an object's rows
// or columns and still keep out of it: an eighth of its line step.
int ObjectTolerance(const CParagraphDocumentModelObject& paragraph);
// Whether the rectangle shares the object's rows by more than the tolerance at both ends.
bool SharesRowsBeyond(const CRectangularArea& rect, const CRectangularArea& object, int tolerance);
// Whether the rectangle lies left or right of the object, reaching no more than the
// tolerance into its columns.
bool LiesBesideBeyond(const CRectangularArea& rect, const CRectangularArea& object, int tolerance);
// Whether the finished paragraph shares the rectangle's rows by more than an eighth of
// its line step at both ends.
bool IsParagraphBlockedBy(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object);
// Whether the finished paragraph runs beside the rectangle, wholly left or right of it,
// reaching no more than an eighth of its line step into its columns.
bool LiesBesideObject(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& object);
