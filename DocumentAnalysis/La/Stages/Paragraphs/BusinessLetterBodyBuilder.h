#pragma once

// The body of a business letter: the large run of text below its address and
// heading blocks. Good paragraphs and loose text lines become body items; the
// builder merges neighbouring items that look like one body of text (overlapping
// horizontally, aligned on the left, of similar line height) as long as no blocking
// rectangle lies in the vertical gap between them. Items of the second kind (loose
// lines without the body flag) are taken in only below a body of more than four lines.

#include "Export/RectangularArea.h"
#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Page/Interpretation/ParagraphDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/List.h"

class CBusinessLetterBodyObject : public CRectangularArea, public OxObj::CListNode<CBusinessLetterBodyObject> {
public:
    // From a finished paragraph: its rectangle, line step and line count, body flag set.
    explicit CBusinessLetterBodyObject(const CParagraphDocumentModelObject& paragraph);
    // From a line: its rectangle and text height, one line.
    CBusinessLetterBodyObject(const CLineDocumentModelObject& line, bool bodyFlag);

    int LineHeight() const { return lineHeight; }
    int LineCount() const { return lineCount; }
    bool IsBody() const { return bodyFlag; }

    // Takes the other item in: line-count weighted mean height, summed lines, united
    // rectangle. Internal error ("BusinessLetterBodyObject.cpp" 37) for an item without
    // the body flag.
    void Absorb(const CBusinessLetterBodyObject& other);

private:
    int lineHeight;
    int lineCount;
    bool bodyFlag;
};

class CBusinessLetterBodyBuilder {
public:
    // The items (sorted by the caller) and the rectangles that keep items apart.
    CBusinessLetterBodyBuilder(OxObj::CList<CBusinessLetterBodyObject>& items,
                               const OxObj::CArray<CRectangularArea>& blocks)
        : items(items), blocks(blocks) {}

    // Repeats merge passes until a pass changes nothing.
    void MergeAll();

private:
    OxObj::CList<CBusinessLetterBodyObject>& items;
    const OxObj::CArray<CRectangularArea>& blocks;

    bool MergePass();
    bool CanMerge(const CBusinessLetterBodyObject& body, const CBusinessLetterBodyObject& next) const;
    bool IsBlockedBetween(const CBusinessLetterBodyObject& a, const CBusinessLetterBodyObject& b) const;
};
