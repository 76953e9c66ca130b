#pragma once

// Finds the cell structure of one table: given a table rectangle and the page's
// extracted objects (with the table's text lines, prepared by PrepareTableLines), it
// finds the table's separators and filled bands, extracts the row and column split
// points, runs the structure generators in a fixed order (explicit separators, single
// line, digit body, general), rates every structure they propose, keeps the best by
// the structure comparator and returns it. A clearly ruled table found by the first
// generator is accepted at once. Results are kept in the per-pass structure cache.
//
// Call order: PrepareTableLines, the constructor, then Analyze once or more.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Stages/Tables/TableStructure.h"

// The generator mask asked for by the table flags object's attribute word: 2 for
// ruled tables only (0x4), 4 for single-line tables only (0x1, unless single-line
// tables are allowed anyway), otherwise all kinds. No object: all kinds.
int GetTableGeneratorMask(OxObj::IObject* tableFlags, bool singleLineAllowed);

// Builds the table's text lines from the words meeting the rectangle, moves doubtful
// lines aside, empties the additional objects and builds the lines map over the
// rectangle. Internal error when the map was built before.
void PrepareTableLines(const CRectangularArea& table, CExtractedImageObjects& objects, CImageObjectList& lines,
                       CImageObjectList& additional, CObjectsMap<CImageObject>& linesMap);
// The mean height of the good lines lying inside the rectangle, weighted by their
// lengths; -1 when none counts.
int GetMeanLineHeight(int resolution, const CImageObjectList& lines, const CRectangularArea& table);
// Moves doubtful lines (too short, too thick, lone fragments) to the additional objects.
void SeparateUnusableLines(CImageObjectList& lines, CImageObjectList& additional, int resolution, int h);

// The per-pass structure cache: enabled at the start of an analysis pass and emptied
// at its end. Enabling it twice, or ending it while disabled, is an internal error.
void BeginTableStructureCache();
void EndTableStructureCache();
// The number of entries of the cache.
int GetTableStructureCacheSize();

class CTableAnalyzer {
public:
    // Internal error for an empty rectangle. The lines, the additional objects and the
    // map stay the caller's.
    CTableAnalyzer(const CRectangularArea& table, CExtractedImageObjects& objects, bool modeFlag,
                   CImageObjectList& lines, CImageObjectList& additional, const CObjectsMap<CImageObject>& linesMap);
    CTableAnalyzer(const CTableAnalyzer&) = delete;
    CTableAnalyzer& operator=(const CTableAnalyzer&) = delete;

    // The best structure of the generators of the mask, or null. With the fallback
    // flag, a one-cell structure of total quality 0 instead of null; with early
    // acceptance, a cleanly ruled grid is returned after the first generator.
    CTableStructurePtr Analyze(int generatorMask, bool fallback, bool earlyAcceptance);
    static bool IsBetterStructure(const CTableStructure& a, const CTableStructure& b);
    int GetTextHeight() const { return textHeight; }

private:
    const CRectangularArea& table;
    CExtractedImageObjects& objects;
    CImageObjectList& lines;
    CImageObjectList& additional;
    const CObjectsMap<CImageObject>& linesMap;
    int resolution;
    bool modeFlag;
    int textHeight;
    OxObj::CArray<CImageObject*> separators;
    CImageObjectList whiteSeparators;

    CTableStructurePtr Compute(int generatorMask, bool fallback, bool earlyAcceptance);
    CTableStructurePtr Fallback(bool fallback) const;
    void FindFilledBands(const CRectangularArea& area, bool rows, CTableBandArray& bands);
    bool FitsTable(const CImageObject& object) const;
    void RateStructures(CTableStructureArray& structures, CTableStructurePtr& best);
    void AssignText(CTableStructure& structure);
    void AssignToRows(CTableStructure& structure, int row, const CRectangularArea& rect, const CImageObject* object,
                      int limit);
    bool IsOnRowLine(const CTableStructure& structure, int row, const CRectangularArea& rect) const;
    bool IsOnColumnLine(const CTableStructure& structure, int column, const CRectangularArea& rect) const;
    bool HasSingleRowCells(CTableStructure& structure) const;
};

// True when the rectangle is a piece of the rule: inside its union shrunk by t and
// covered at least half by its explicit intervals.
bool LiesOnSplitLine(const CSplitPoint& point, int t, const CRectangularArea& rect);
// Both directions have a split line and every one of them is ruled and not white.
bool IsFullyRuled(const CTableStructure& structure);
