#pragma once

// Merges neighbouring texture cells into zone candidates: the sure zones grow by
// absorbing the sure zones that share a whole side with them, then by taking in the
// context zones along their sides, as long as the sides fit well enough (the sum of
// the overlaps against the side's length, and the side against the candidates'
// lengths). Zones inside other zones go.

#include "Stages/Texture/TextureExtractor.h"

class CTextureZoneBuilder {
public:
    CTextureZoneBuilder(int resolution, bool legacyMode);

    // Merges in place; on return sure holds the candidates.
    void Build(TTextureCells& sure, TTextureCells& context, bool highDensity);

private:
    bool legacyMode;
    int narrowLimit;
    // Exact fractions n / d.
    struct CRatio {
        int n;
        int d;
    };
    CRatio ratio1;
    CRatio ratio2;

    enum TSide { SideLeft, SideRight, SideTop, SideBottom };

    void MergeSure(TTextureCells& sure, bool highDensity);
    bool MergeStep(TTextureCells& sure, TTextureCells* context, bool highDensity);
    bool TryMerge(TTextureCells& sure, std::size_t i, TTextureCells* context, bool vertical, bool highDensity);
    TTextureCells Absorb(const CTextureCell& z, TTextureCells& candidates, TSide side, const CRatio& k,
                         bool narrowOnly) const;
    static void RemoveContained(TTextureCells& zones);
    static void RemoveContainedIn(const CTextureCell& z, TTextureCells& zones, std::size_t start);
    static void Insert(TTextureCells& zones, std::unique_ptr<CTextureCell> zone);
};

// Whether a comes before b by top, then left.
bool CellBefore(const std::unique_ptr<CTextureCell>& a, const std::unique_ptr<CTextureCell>& b);
