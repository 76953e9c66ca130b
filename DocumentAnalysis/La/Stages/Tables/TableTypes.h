#pragma once

// The shared vocabulary of the table structure code: the kinds of evidence behind a
// split point, the kinds and flags of a table structure, bands and gaps.

#include <cstdint>

#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Core/Types/SplitPoint.h"

// The kind bits of a split-point interval. A split point's kind mask is the union of
// its intervals' bits; it is explicit when it has any bit of SPK_Explicit and white
// when it has SPK_White.
enum TSplitPointKind : std::uint32_t {
    SPK_Black = 1,
    SPK_Dotted = 2,
    SPK_Inversion = 4,
    SPK_Gradient = 8,
    SPK_White = 16,
    SPK_Explicit = 15
};

// The kind of a table structure, and its bit in a generator mask.
enum class TableStructureKind : std::int32_t {
    General = 1,
    ExplicitSeparators = 2,
    SingleLine = 4,
    DigitBody = 8,
    TwoTextColumns = 16
};
constexpr int AllTableStructureKinds = 31;

// The flag word of a rated table structure.
enum TableStructureFlags : std::uint32_t { TSF_FullyRuled = 1, TSF_SingleRowCells = 2, TSF_AcceptedEarly = 4 };

using CSplitPointPtr = OxObj::CPtr<CSplitPoint>;
using CSplitPointArray = OxObj::CArray<CSplitPointPtr>;

// A band of rows or columns, [start, end).
struct CTableBand {
    std::int32_t start;
    std::int32_t end;
};
using CTableBandArray = OxObj::CArray<CTableBand>;

// A gap of rows or columns in a profile, [start, end).
struct CTableGap {
    std::int16_t start;
    std::int16_t end;
};
using CTableGapArray = OxObj::CArray<CTableGap>;

inline bool IsExplicit(const CSplitPoint& point) { return (point.Flags & SPK_Explicit) != 0; }
inline bool IsWhite(const CSplitPoint& point) { return (point.Flags & SPK_White) != 0; }

// The extent of a split point along its line (x for a horizontal one) and its band
// across the line.
inline int SpanStart(const CSplitPoint& p) { return p.IsHorizontal ? p.BoundingRect.left : p.BoundingRect.top; }
inline int SpanEnd(const CSplitPoint& p) { return p.IsHorizontal ? p.BoundingRect.right : p.BoundingRect.bottom; }
inline int BandStart(const CSplitPoint& p) { return p.IsHorizontal ? p.BoundingRect.top : p.BoundingRect.left; }
inline int BandEnd(const CSplitPoint& p) { return p.IsHorizontal ? p.BoundingRect.bottom : p.BoundingRect.right; }
// The band's length: the thickness of the split point.
inline int Thickness(const CSplitPoint& p) { return BandEnd(p) - BandStart(p); }
