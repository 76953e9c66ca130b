#pragma once

// The typed page objects of a page interpretation: text lines, drop caps, running
// titles, paragraphs, text columns, tables, tables of contents, pictures and barcodes.
// Every kind is built by setters that clear its finished flag and a Finish (for
// tables of contents Build) that recomputes its rectangle, statistics and quality.
// Objects refer to lines, paragraphs and image objects without owning them; whoever
// created an object deletes it through the virtual destructor.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "OxObj/QuickSort.h"

enum TDocumentModelObjectKind {
    DMOK_Line = 0,
    DMOK_DropCap = 1,
    DMOK_RunningTitle = 2,
    DMOK_Paragraph = 3,
    DMOK_TextColumn = 4,
    DMOK_Table = 5,
    DMOK_TableOfContents = 6,
    DMOK_Picture = 7,
    DMOK_Barcode = 8
};

// Flag bit 0: the text is printed light on a dark background.
constexpr std::uint32_t DocumentModelLightOnDarkFlag = 0x1;

class CDocumentModelObject : public CRectangularArea {
public:
    virtual ~CDocumentModelObject() = default;

    int Kind() const { return kind; }
    // Unique within the kind and the analysis call.
    int Id() const { return id; }
    std::uint32_t Flags() const { return flags; }
    void SetFlags(std::uint32_t value) { flags = value; }
    bool IsLightOnDark() const { return (flags & DocumentModelLightOnDarkFlag) != 0; }
    void SetLightOnDark(bool value);
    // Copies the flag word into the other object.
    void CopyFlagsTo(CDocumentModelObject& other) const { other.flags = flags; }

    const CRectangularArea& Rect() const { return *this; }

protected:
    // Rectangle and flags zero.
    CDocumentModelObject(int kind, int id) : kind(kind), id(id) {}
    CDocumentModelObject(const CDocumentModelObject&) = delete;
    CDocumentModelObject& operator=(const CDocumentModelObject&) = delete;

    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }
    // The rectangle becomes its union with the other rectangle.
    void UniteRect(const CRectangularArea& rect) { Union(*this, rect); }

private:
    std::int32_t kind;
    std::int32_t id;
    std::uint32_t flags = 0;
};

// True when a's top edge lies above b's.
inline bool CompareByTopEdge(const CRectangularArea* a, const CRectangularArea* b) { return a->top < b->top; }

// A copy of the array sorted by top edge (the library's sort, not stable).
template <class T>
void CopySortedByTopEdge(const OxObj::CArray<T*>& source, OxObj::CArray<T*>& target) {
    target = source;
    OxObj::QuickSort(target.Ptr(), target.Size(), [](const T* a, const T* b) { return CompareByTopEdge(a, b); });
}

// Inserts the element after every element that before(element, it) does not place
// behind it (a binary search), so equal keys keep their insertion order.
template <class T, class Less>
void InsertInOrder(OxObj::CArray<T*>& array, T* element, Less before) {
    int low = 0;
    int high = array.Size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (before(element, array[middle])) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    array.InsertAt(low, element);
}

// The union of the rectangles of the objects (the empty rectangle for none).
template <class T>
CRectangularArea UnionOfRects(const OxObj::CArray<T*>& objects) {
    CRectangularArea rect;
    for (const T* object : objects) {
        rect.Union(rect, *object);
    }
    return rect;
}
