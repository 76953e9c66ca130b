#pragma once

// The node of the legacy document tree: a root for the page, groups (columns,
// blocks) below it and, as leaves, the page's text fragments, text blocks, pictures,
// tables and separators taken from the old image objects. Every document object is
// also a node of the neighbourhood graph (Graph.h), whose links the neighbour finder
// creates and the column builder rewrites.

#include <cstdint>

#include "OxObj/Object.h"
#include "OxObj/Tree.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/RectStack.h"
#include "Export/RectangularArea.h"
#include "Legacy/La7/Graph.h"

namespace LA7 {

// The kinds of document objects.
enum TDocumentObjectKind {
    DOK_Group = 0,
    DOK_TextBlock = 1,
    DOK_TextFragment = 2,
    DOK_Picture = 3,
    DOK_Table = 4,
    DOK_Other = 5
};

// The flag of a text block taken out of a picture.
constexpr std::int32_t TextTakenOutOfPictureFlag = 0x1;

class CDocumentObject : public OxObj::CTree<CDocumentObject>, public CRectangularArea, public CGraphNode {
public:
    // From an old image object: its rectangle and class bits, the kind they give,
    // a text block's line measures (else the height and 0), a table's structure
    // (internal error "DocumentObject" 45 when a table-class object is no table object).
    explicit CDocumentObject(const COldImageObject& source);
    // An empty object of the kind.
    explicit CDocumentObject(int kind);
    // The attributes only (rectangle, class bits, kind, line measures, a table's
    // structure): no children, links or region rectangles.
    CDocumentObject(const CDocumentObject& other);
    ~CDocumentObject() override = default;
    CDocumentObject& operator=(const CDocumentObject&) = delete;

    // The kind of an object of the class bits.
    static int KindOfClassBits(std::uint32_t classBits);

    const CRectangularArea& Rect() const { return *this; }
    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }
    std::uint32_t ClassBits() const { return classBits; }
    void SetClassBits(std::uint32_t bits) { classBits = bits; }
    int Kind() const { return kind; }
    int LineHeight() const { return lineHeight; }
    int LineSpacing() const { return lineSpacing; }
    void SetLineMeasures(int height, int spacing) {
        lineHeight = height;
        lineSpacing = spacing;
    }
    OxObj::CFastObject* Table() const { return table.Get(); }
    CRectStack& RegionRects() { return regionRects; }
    const CRectStack& RegionRects() const { return regionRects; }
    CImageObjectList& SourceObjects() { return sourceObjects; }
    std::int32_t Flags() const { return flags; }
    void SetFlags(std::int32_t newFlags) { flags = newFlags; }

    // Appends the child and widens the rectangle by it; a group taking a group, a text
    // block or a text fragment updates its area-weighted line measures.
    void AddChild(CDocumentObject* child);
    // Splits off, before this object among its siblings, the leading region
    // rectangles that do not continue downwards into the next one, with the children
    // above the rest; repeated until the region is one vertical chain.
    void SplitDisconnected();

private:
    std::uint32_t classBits = 0;
    CRectStack regionRects;
    int kind = DOK_Other;
    int lineHeight = 0;
    int lineSpacing = 0;
    OxObj::CPtr<OxObj::CFastObject> table;
    CImageObjectList sourceObjects;
    std::int32_t flags = 0;
};

} // namespace LA7
