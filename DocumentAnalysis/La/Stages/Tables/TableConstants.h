#pragma once

// The tuning constants of the tables subsystem that neighbouring subsystems read: the
// frame's result creator, the page-level table finder and the legacy block pipeline.
// They are made once at start-up and never change.

#include "OxObj/Rational.h"
#include "Core/Objects/ImageObjectClassBits.h"

// The margin a found table block grows by on every side, in typographic points.
extern const OxObj::rational TableBlockMargin;
// Twice the block margin, rounded: the table finder's edge tolerance in points.
extern const int TableEdgeTolerance;
// The classes the legacy pipeline moves between its object lists: the three class pairs.
extern const CImageObjectClassBits LegacyMovedClassMask;
// The classes of which the legacy pipeline makes blocks of their own: level 2 of both chains.
extern const CImageObjectClassBits LegacyBlockClassMask;
