#pragma once

// Finds the text columns of a table area: vertical stacks of words (or text lines)
// sharing a left edge, a right edge or a centre. Every object is tried as a member of
// a left-aligned, a right-aligned and a centred column at once; columns of each
// alignment grow by merging neighbours, in a strict pass and then a loose pass, and
// are then filtered.

#include "OxObj/Array.h"
#include "OxObj/List.h"
#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObject.h"

enum TColumnAlignment { CA_Left = 1, CA_Right = 2, CA_Centre = 4 };

struct CTableColumnRecord {
    CRectangularArea rect;
    std::int32_t alignment;
    std::int32_t anchor;
};

class CTableColumnsBuilder {
public:
    class CColumn : public OxObj::CListNode<CColumn> {
    public:
        ~CColumn() override = default;
        CRectangularArea rect;
        std::int32_t alignment = CA_Left;
        std::int32_t unreliable = 0;
        std::int32_t anchorSum = 0;
        std::int32_t memberCount = 0;
        // The mean anchor, rounded with halves away from zero. Internal error without members.
        int GetAnchor() const;
    };

    class CBuilder : public CAbstractObjectBuilder<CColumn> {
    public:
        // Sorts the list by left edge.
        CBuilder(OxObj::CList<CColumn>& list, int h);
        // The base loop, strict and then loose.
        void Build() override;
        bool IsSeed(const CColumn* column) const override;
        bool TryMerge(CColumn*& current, CColumn* candidate) override;
        bool IsInForwardRange(const CColumn* current, const CColumn* next) const override;
        bool IsInBackwardRange(const CColumn* current, const CColumn* previous) const override;
        bool CanMerge(const CColumn& a, const CColumn& b) const;

    private:
        int strictTolerance;
        int looseTolerance;
        int largestGap;
        bool strict = true;

        void Merge(CColumn& into, CColumn& other) const;
    };

    CTableColumnsBuilder(const OxObj::CArray<CImageObject*>& objects, int resolution, int h);
    // Empties the records and fills them with the columns found, sorted by top and left.
    void Build(OxObj::CArray<CTableColumnRecord>& records);
    static bool IsReliableObject(const CImageObject& object, int minimumWidth);

private:
    const OxObj::CArray<CImageObject*>& objects;
    int resolution;
    int h;
    OxObj::CList<CColumn> columns;

    void FindColumns();
    void FilterColumns();
    void RemoveContainedColumns();
};

// x / 2 and the like rounded to the nearest integer, halves up.
int NearestFraction(int value, int numerator, int denominator);
