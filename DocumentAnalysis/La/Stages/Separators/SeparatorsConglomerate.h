#pragma once

// A conglomerate of separators: a graph of horizontal and vertical conglomerate
// separators. Separators on one line are joined into one conglomerate separator, and
// every horizontal one is connected to every vertical one that it crosses or nearly
// touches (each reaches its along tolerance beyond its ends). The table finder builds
// one from a page's separators, joins and connects them (Connect), may drop the
// weakly connected ones, splits it into connected parts and reads them through the
// getters. Usual order: AddSeparator for each separator, Connect, then queries.
//
// The separator objects are borrowed: they must outlive the conglomerate.

#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "Core/Objects/ImageObject.h"

class CSeparatorsConglomerate {
public:
    class CSeparator {
    public:
        CRectangularArea rect;
        // The joined separator objects, in joining order; not owned.
        OxObj::CArray<CImageObject*> separators;
        int alongTolerance = 0;
        int acrossTolerance = 0;
        // The conglomerate separators of the other direction it meets; not owned.
        OxObj::CArray<CSeparator*> connections;
        bool visited = false;
    };

    CSeparatorsConglomerate() = default;
    CSeparatorsConglomerate(const CSeparatorsConglomerate&) = delete;
    CSeparatorsConglomerate& operator=(const CSeparatorsConglomerate&) = delete;
    ~CSeparatorsConglomerate();

    // Wraps the object (its vertical flag decides the array) with its tolerances.
    void AddSeparator(CImageObject* separator, int alongTolerance, int acrossTolerance);
    // Clears every connection, sorts, joins the separators of one line and connects
    // crossing ones. Called once after all separators were added.
    void Connect();
    // Deletes, repeatedly, the conglomerate separators with fewer connections to the
    // remaining ones than the minimum.
    void RemoveWeaklyConnected(int minimalConnections);
    // Moves every connected part into a new conglomerate appended to the output
    // (owned by the caller); this one is left empty.
    void SplitIntoConnectedParts(OxObj::CArray<CSeparatorsConglomerate*>& parts);

    int GetHorzCount() const { return horizontal.Size(); }
    int GetVertCount() const { return vertical.Size(); }
    CSeparator* GetHorzSeparator(int index) const { return horizontal[index]; }
    CSeparator* GetVertSeparator(int index) const { return vertical[index]; }
    int GetHorzConnectionCount(int index) const { return horizontal[index]->connections.Size(); }
    void GetHorzConnections(int index, OxObj::CArray<CSeparator*>& out) const;
    void GetVertConnections(int index, OxObj::CArray<CSeparator*>& out) const;
    // Bit i is set when horizontal conglomerate separator i meets both vertical ones.
    void GetCommonHorzConnections(int verticalA, int verticalB, OxObj::CDynamicBitSet& out) const;
    // Bit i is set when vertical conglomerate separator i meets both horizontal ones.
    void GetCommonVertConnections(int horizontalA, int horizontalB, OxObj::CDynamicBitSet& out) const;

private:
    OxObj::CPointerArray<CSeparator> horizontal;
    OxObj::CPointerArray<CSeparator> vertical;

    static void Join(OxObj::CPointerArray<CSeparator>& separators, bool isHorizontal);
    // The indexes in the other array of a separator's connections (internal error
    // "SeparatorsConglomerate" for one not found).
    static OxObj::CDynamicBitSet GetConnectionIndexes(const CSeparator& separator,
                                                      const OxObj::CPointerArray<CSeparator>& other);
    static void Intersect(const OxObj::CDynamicBitSet& a, const OxObj::CDynamicBitSet& b, OxObj::CDynamicBitSet& out);
};
