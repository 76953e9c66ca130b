#pragma once

// Rates the blocks of a block coverage by how much text they hold and removes the
// blocks whose rating does not exceed a threshold: specks, frame remnants, stray
// rules and scraps of pictures. The caller folds the returned penalty into its
// model's quality: every removed block of rating q costs a factor 1 - q / 4.
//
// A block's rating combines (as independent evidence) the height qualities of its
// text objects, the share of its area they cover and their number; a block no
// taller than 4 points has no height evidence. All lengths are pixels at the
// extraction resolution.

#include <unordered_map>

#include "OxObj/Array.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CGarbageRXYCBlocksRemover {
public:
    // coverage: the blocks that may be removed (not owned). cjk: the request has a
    // CJK recognition language; direction is handed on to the CJK line building.
    CGarbageRXYCBlocksRemover(CRXYCCoverage& coverage, int resolution, bool cjk, bool direction);

    // How strongly the block holds text inside the region; high means text. Only
    // objects whose rectangle the region contains count. With cjk the block's
    // region is brought up to date and the CJK line builder reads the block's
    // objects of both directions on its page: an object of a line it keeps counts
    // as text whatever its own text quality (a block without a page has none).
    // With specksAside, the block's extent is that of its objects other than specks of
    // scan noise: a lone figure among specks in a page's margin band is rated by its own.
    static CQuality GetGarbageQuality(CRXYCBlock& block, int resolution, const Rgn::CRegion& region, bool cjk,
                                      bool direction, bool specksAside = false);

    // The passes rate every block with its specks set aside (see GetGarbageQuality).
    void SetSpecksAside(bool aside) { specksAside = aside; }

    // Passes from the last block to the first until one removes nothing; a block
    // that the region holds with a pixel to spare is never rated. Blocks rating at
    // most the threshold move from the coverage to removed, in removal order. The
    // penalty is written to out and returned.
    CQuality RemoveGarbageBlocks(CQuality& out, const Rgn::CRegion& region, CQuality threshold,
                                 OxObj::CArray<CRXYCBlock*>& removed);
    // One pass over every block, without the containment test.
    CQuality RemoveGarbageBlocksOnce(CQuality& out, const Rgn::CRegion& region, CQuality threshold,
                                     OxObj::CArray<CRXYCBlock*>& removed);

    // The page models' forms over the region of their model context (any context with
    // a Region member: the context type belongs to the page models, which come later
    // in the library). RemoveWeakBlocks rates every block once, from the last to the
    // first; RemoveGarbageBlocks skips the blocks that the region holds and repeats
    // while blocks go. Both answer the penalty.
    template <class TContext>
        requires requires(const TContext& context) { static_cast<const Rgn::CRegion&>(context.Region); }
    CQuality RemoveWeakBlocks(const TContext& context, CQuality threshold, OxObj::CArray<CRXYCBlock*>& removed) {
        CQuality penalty;
        return RemoveGarbageBlocksOnce(penalty, context.Region, threshold, removed);
    }
    template <class TContext>
        requires requires(const TContext& context) { static_cast<const Rgn::CRegion&>(context.Region); }
    CQuality RemoveGarbageBlocks(const TContext& context, CQuality threshold, OxObj::CArray<CRXYCBlock*>& removed) {
        CQuality penalty;
        return RemoveGarbageBlocks(penalty, context.Region, threshold, removed);
    }

    // Trims the rectangle in place to its text content: columns whose projected
    // text height and rows whose projected text width stay below the factors times
    // half of size are cut off, then the rectangle grows again over the objects of
    // the two lists that belong to it. The lists are the extracted objects' first and
    // third object lists. Internal errors ("GarbageRXYCBlocksRemover" 338, 339) for a
    // negative factor or two zero factors. An empty rectangle stays as it is.
    static void RemoveGarbageRXYCBlocks(CRectangularArea& rect, const Rgn::CRegion& region,
                                        const CImageObjectList& firstList, const CImageObjectList& thirdList, int size,
                                        int xFactor, int yFactor);

private:
    CRXYCCoverage& coverage;
    int resolution;
    bool cjk;
    bool direction;
    bool specksAside = false;

    // One pass; returns the number of removed blocks and multiplies the penalty. A
    // block's rating depends only on the block and the region, so the passes of one
    // removal rate each block once (the CJK reading of a block is costly).
    using CRatings = std::unordered_map<const CRXYCBlock*, CQuality>;
    int RemovePass(CQuality& penalty, const Rgn::CRegion& region, CQuality threshold,
                   OxObj::CArray<CRXYCBlock*>& removed, bool skipContained, CRatings& ratings);
};
