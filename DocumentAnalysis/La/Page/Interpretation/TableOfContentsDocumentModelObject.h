#pragma once

// A table of contents of a page interpretation (kind 6): entries of a title line
// and a page-number line (optionally joined by a leader), free lines between them,
// header and footer lines, and the page objects inside it that are not text.
// Build rates how much it looks like a table of contents and measures its bands.
// Nothing is owned.
//
// Use: Create, SetEntries, AddFreeLine, AddForeignObject, SetHeaderLines,
// SetFooterLines, Build. Reading a measure of an unbuilt object is an internal
// error ("TableOfContentsDocumentModelObject").

#include "Page/Interpretation/LineDocumentModelObject.h"
#include "Core/Regions/RegionN.h"

struct CTableOfContentsEntry {
    CLineDocumentModelObject* Title = nullptr;
    CLineDocumentModelObject* Number = nullptr;
    // The leader between them, or null.
    CImageObject* Leader = nullptr;
};

class CTableOfContentsDocumentModelObject : public CDocumentModelObject {
public:
    // A new empty (and finished) object.
    static CTableOfContentsDocumentModelObject* Create();

    // Internal error 260 for an empty array; clears IsFinished.
    void SetEntries(const OxObj::CArray<CTableOfContentsEntry>& entries);
    // Internal errors 270 and 280 for null; clear IsFinished.
    void AddFreeLine(CLineDocumentModelObject* line);
    void AddForeignObject(CImageObject* object);
    // Sorted copies by LowerBound; clear IsFinished.
    void SetHeaderLines(const OxObj::CArray<CLineDocumentModelObject*>& lines);
    void SetFooterLines(const OxObj::CArray<CLineDocumentModelObject*>& lines);
    // Finishes the object: order, rectangles, quality, text height and line gap,
    // alignment and the area it covers inside region.
    void Build(const Rgn::CRegion& region, bool skipWidthRatio);

    bool IsFinished() const { return isFinished; }
    const CRectangularArea& EntriesRect() const { return entriesRect; }
    const OxObj::CArray<CTableOfContentsEntry>& Entries() const { return entries; }
    const OxObj::CArray<CLineDocumentModelObject*>& FreeLines() const { return freeLines; }
    const OxObj::CArray<CImageObject*>& ForeignObjects() const { return foreignObjects; }
    const OxObj::CArray<CLineDocumentModelObject*>& HeaderLines() const { return headerLines; }
    const OxObj::CArray<CLineDocumentModelObject*>& FooterLines() const { return footerLines; }
    const Rgn::CRegion& Region() const { return region; }

    CQuality Quality() const { return Finished(quality); }
    int TextHeight() const { return Finished(textHeight); }
    int LineGap() const { return Finished(lineGap); }
    int Alignment() const { return Finished(alignment); }

    // The band of an entry: the smaller UpperBound and the larger LowerBound of its lines.
    static int EntryTop(const CTableOfContentsEntry& entry);
    static int EntryBottom(const CTableOfContentsEntry& entry);

private:
    CTableOfContentsDocumentModelObject();

    CRectangularArea entriesRect;
    OxObj::CArray<CTableOfContentsEntry> entries;
    OxObj::CArray<CLineDocumentModelObject*> freeLines;
    OxObj::CArray<CImageObject*> foreignObjects;
    Rgn::CRegion region;
    OxObj::CArray<CLineDocumentModelObject*> headerLines;
    OxObj::CArray<CLineDocumentModelObject*> footerLines;
    CQuality quality;
    int textHeight = -1;
    int lineGap = -1;
    int alignment = 0;
    bool isFinished = true;

    template <class T>
    T Finished(T value) const {
        OX_ASSERT(isFinished);
        return value;
    }

    CQuality CalculateQuality(bool skipWidthRatio) const;
    CQuality CalculateStructureQuality(bool skipWidthRatio) const;
    CQuality CalculateEntriesQuality() const;
    CQuality CalculateAlignmentQuality() const;
    void CalculateTextHeightAndLineGap();
    void CalculateRegion(const Rgn::CRegion& area);
};
