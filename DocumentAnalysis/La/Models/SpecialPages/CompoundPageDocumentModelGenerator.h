#pragma once

// The page model of a page made of differently laid-out parts: horizontal sections
// (a title band over columns over a note), light-on-dark areas in a corner, and a
// narrow column of side notes beside the main text. It searches best first over trees
// of page areas: every state is a tree whose undecided leaves are still examined and
// cut, and whose finished leaves are read by nested layout searches over their regions.
// A state whose leaves all have readings becomes one compound instance; a page that is
// never cut gives none, so the model never proposes a one-part page.

#include <cstdint>
#include <vector>

#include "Models/Search/DocumentModelGenerator.h"
#include "Models/SpecialPages/CompoundPageDocumentModelInstance.h"
#include "OxObj/Array.h"
#include "OxObj/Tree.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"

class CCompoundPageDocumentModelGenerator : public CDocumentModelGenerator {
public:
    // Area kinds; a row part is one caption of a low row of captions side by side.
    enum TAreaKind { AK_Undecided = 0, AK_Inverted = 1, AK_Split = 2, AK_Body = 3, AK_LowBody = 4, AK_RowPart = 5 };

    // One part of the page in a search state. The region, coverage, garbage blocks and
    // kind change only while no reading is attached, and a reading is attached once
    // (internal errors "CompoundPageArea" 40-44 otherwise). The root of a state also
    // carries the split quality and the two cursors.
    class CPageArea : public OxObj::CTree<CPageArea> {
    public:
        explicit CPageArea(const Rgn::CRegion& region, int kind = AK_Undecided);
        ~CPageArea() override;
        CPageArea(const CPageArea&) = delete;
        CPageArea& operator=(const CPageArea&) = delete;

        const Rgn::CRegion& Region() const { return region; }
        void SetRegion(const Rgn::CRegion& value);
        CRXYCCoverage* Coverage() const { return coverage; }
        // Takes over the coverage (the old one is deleted).
        void SetCoverage(CRXYCCoverage* value);
        const OxObj::CArray<CRXYCBlock*>& GarbageBlocks() const { return garbageBlocks; }
        void SetGarbageBlocks(const OxObj::CArray<CRXYCBlock*>& blocks);
        int Kind() const { return kind; }
        void SetKind(int value);
        CDocumentModelInstance* Instance() const { return instance.Get(); }
        void SetInstance(CDocumentModelInstance* value);

        // The root's fields.
        CQuality SplitQuality = CQuality::Maximum;
        CPageArea* PartitionCursor = nullptr;
        CPageArea* SearchCursor = nullptr;
        // Multiplies the split quality by the quality.
        void MultiplySplitQuality(CQuality quality) { SplitQuality = CQuality::Product(SplitQuality, quality); }

        // The next area in pre-order after this one inside the tree of root; null at the end.
        CPageArea* NextInPreOrder() const;
        // The weighted mean over the leaves of (reading quality, reading region area),
        // with 1024 for a leaf without a reading over its own area.
        CQuality GetQualityBound() const;
        // The state's key: the bound with weight 8 and the split quality with weight 1.
        CQuality GetKey() const;
        // Deep copy: regions, kinds and readings (shared), the split quality and the
        // cursors on the corresponding nodes; coverages and garbage blocks stay behind.
        CPageArea* CopyState() const;
        // The leaves in pre-order.
        void CollectLeaves(std::vector<CPageArea*>& leaves);
        // The node of copy that stands where node stands in root (both trees walked
        // in step); null for a null node. Internal errors ("CompoundPageArea" 150,
        // 158) when the shapes differ or node is not in root.
        static CPageArea* FindCorresponding(const CPageArea& root, CPageArea& copy, const CPageArea* node);

    private:
        Rgn::CRegion region;
        CRXYCCoverage* coverage = nullptr;
        OxObj::CArray<CRXYCBlock*> garbageBlocks;
        int kind;
        CDocumentModelInstancePtr instance;

        void CheckChangeable() const;
    };

    // One band of a section list, as the section partition builds it.
    struct CSection {
        int top = 0;
        int bottom = 0;
        OxObj::CArray<CRXYCBlock*> blocks;
        CQuality above;
        CQuality below;
    };

    CCompoundPageDocumentModelGenerator();
    ~CCompoundPageDocumentModelGenerator() override;

    int GetFirstSize() const { return firstSize; }
    int GetSecondSize() const { return secondSize; }
    int GetPendingCount() const { return static_cast<int>(pending.size()); }
    // How many nested layout searches ran (the cache answers the others).
    int GetNestedSearchCount() const { return nestedSearchCount; }
    // How many nested searches were asked for, the cached answers included.
    int GetNestedSearchRequestCount() const { return nestedSearchRequests; }

    // The kind of an examined area: split when it has children, low body when it is
    // lower than five times its blocks' median first size statistic, else body. A low
    // area between other parts whose ink stands in columns apart is split into them.
    void FinishArea(CPageArea& area);
    // Examines an undecided leaf: attaches its coverage, then tries the inverted
    // areas, the sections and (on the root) the side columns, applying at most one.
    // False when the area gets no coverage. Alternatives go to newStates.
    bool PartitionArea(CPageArea& area, CPageArea& root, std::vector<CPageArea*>& newStates);
    bool SplitOffInvertedAreas(CPageArea& area);
    bool SplitIntoSections(CPageArea& area, CPageArea& root, std::vector<CPageArea*>& newStates);
    bool SplitOffSideColumns(CPageArea& area, CPageArea& root, std::vector<CPageArea*>& newStates);
    // The gaps between columns of the area: x-intervals without blocks or rules,
    // margins and narrow gaps left out.
    std::vector<std::pair<int, int>> FindColumnBounds(CRXYCCoverage& coverage, const Rgn::CRegion& region,
                                                      const CRectangularArea& rect, int h);
    // The section bands of the bounds with the section quality; empty for one section.
    std::vector<std::pair<int, int>> BuildSections(CPageArea& area, const std::vector<std::pair<int, int>>& bounds,
                                                   CQuality threshold, CQuality& quality);
    // Moves each section's top up to the rules in the gap above it that lie on one line
    // with a rule of their list across the section (the tolerance is the text height),
    // and its bottom down likewise; never past the neighbours or the area's edges.
    void ExpandToSeparatorLines(std::vector<CSection>& sections, int areaTop, int areaBottom, int tolerance);

    // The reading of a leaf by its kind: inverted areas inverted (where the compound
    // page may come again), low bodies as single columns, the rest as body models.
    CDocumentModelInstancePtr SearchArea(CPageArea& area);
    // A nested layout search, cached by region, inverted flag, mask and threshold.
    CDocumentModelInstancePtr RunNestedSearch(const Rgn::CRegion& region, bool inverted, std::uint32_t mask,
                                              CQuality threshold);

    // Quality of a finished state: the parts' readings, their separation and their emptiness.
    CQuality CalculateCompoundQuality(const std::vector<CDocumentModelInstance*>& parts) const;
    // Split quality of two sections or two readings one above the other.
    CQuality GetStackedQuality(const CSection& upper, const CSection& lower, int s1, int s2) const;
    CQuality GetStackedQuality(CDocumentModelInstance& upper, CDocumentModelInstance& lower, int s1, int s2) const;
    // Whether a single column's width differs enough from the other reading's columns.
    static bool AreColumnsCompatible(CDocumentModelInstance& single, CDocumentModelInstance& other);
    static bool AreWidthsCompatible(int a, int b);

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    struct CCacheEntry {
        CRectangularArea rect;
        Rgn::CRegion region;
        std::uint32_t mask = 0;
        int threshold = 0;
        bool inverted = false;
        CDocumentModelInstancePtr result;
    };

    int firstSize = -1;
    int secondSize = -1;
    std::vector<CPageArea*> pending;
    bool started = false;
    std::vector<CCacheEntry> cache;
    std::vector<std::vector<int>> cacheIndex;
    int nestedSearchCount = 0;
    int nestedSearchRequests = 0;

    // One unit of work on the best state; the instance when a state was completed.
    CDocumentModelInstancePtr Step();
    // The median first and second size statistics over the blocks (area inside their
    // objects rectangles as weight); the defaults when no block counts. With
    // spacingOfMost, a line spacing shown only by blocks holding less of the letters
    // than the blocks of lone labels beside them (a chart's scale among its other
    // labels) is no spacing of the blocks, and the second default stands.
    static void MedianSizes(const OxObj::CArray<CRXYCBlock*>& blocks, int default1, int default2, int& s1, int& s2,
                            bool spacingOfMost = false);
    void AreaSizes(const CPageArea& area, int& s1, int& s2) const;
    CRXYCCoverage* TakeCleanCoverage(const Rgn::CRegion& region, CQuality strength,
                                     OxObj::CArray<CRXYCBlock*>& garbage);
    void SplitBySections(CPageArea& area, CPageArea& root, const std::vector<std::pair<int, int>>& bands,
                         CQuality quality);
    // The finer section list as a copied state, kept when it reads better than the
    // plain area.
    void TryPossibleSections(CPageArea& area, CPageArea& root, const std::vector<std::pair<int, int>>& bands,
                             CQuality quality, std::vector<CPageArea*>& newStates);
    bool TrySideSplitForm(CPageArea& area, bool left, const Rgn::CRegion& strip, const Rgn::CRegion& rest,
                          CDocumentModelInstance* column, std::vector<CPageArea*>& produced);
    bool TrySideBodyForm(CPageArea& area, bool left, const Rgn::CRegion& strip, const Rgn::CRegion& rest,
                         CDocumentModelInstance* column);
    CQuality NeighbourPairQuality(CDocumentModelInstance& a, CDocumentModelInstance& b, int s1, int s2) const;
    CQuality StackedQuality(const std::vector<CRectangularArea>& upperBlocks, int upperTop, int upperBottom,
                            int upperS1, int upperS2, const std::vector<CRectangularArea>& lowerBlocks, int lowerTop,
                            int lowerBottom, int lowerS1, int lowerS2) const;
};

// Registers the generator under the compound-page bit of the model mask.
void RegisterCompoundPageDocumentModel();
