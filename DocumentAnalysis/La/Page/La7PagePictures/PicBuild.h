#pragma once

// The picture builder of the legacy pipeline gathers the non-text objects of a page
// (or block) into pictures: objects of class 0x1 whose parts are the objects merged
// into them and whose outline (a rectangle stack) follows their shape. Seeds grow by
// merging their neighbours forwards and backwards in two passes, the first with no
// reach (only touching objects join), the second with a quarter inch.
//
// Around the passes: before merging, rectangles boxed in by rules become box pictures
// of their own and pictures that really hold light-on-dark or supplied text are sent
// to the rejected list; between the passes, groups merged around a ruled box of text
// are taken apart again; after merging, pictures that look like text are dissolved,
// pictures of the first pass that the second did not swallow come back, and every
// picture takes in the small text objects lying on it.
//
// Lengths are pixels of the legacy image at the resolution of the legacy context.
// Call order: construct over the lists, Build once.

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Page/Images/ImageSourceObjects.h"

namespace LA7 {

struct CPictureBuilderParams {
    // Merge distances of the two passes.
    int firstReach;
    int secondReach;
    // How far a long rule may overhang a picture, as a share of its length, per pass.
    OxObj::rational firstRatio{1, 4};
    OxObj::rational secondRatio{1, 2};
    // Seeds and picture-likeness: a fifth of an inch.
    int minimumSeedHeight;
    int minimumSeedWidth;
    // Seeds and the union test: a twelfth of an inch.
    int smallStep;
    int smallSize;
    // Union test: how much text a merge may add, and the slack over the text it covers.
    OxObj::rational textGrowthFactor{1, 4};
    OxObj::rational textSlackFactor{3, 2};

    // The lengths at the resolution of the current legacy context.
    CPictureBuilderParams();
};

class CPictureBuilder : public CAbstractObjectBuilder<CImageObject> {
public:
    // The object list (old objects sorted by top) is built in place; the separators
    // list lends its rules to it during the passes and gets separators back from
    // dissolved groups; objects found not to be pictures go to the rejected list. Of
    // the image-source objects only the image size and the inverted zones are read.
    CPictureBuilder(CImageSourceObjects& sourceObjects, CImageObjectList& objects, CImageObjectList& separators,
                    CImageObjectList& rejected, const CPictureBuilderParams& params);
    ~CPictureBuilder() override;

    // The preparation, both merge passes and the clean-up.
    void Build() override;
    bool IsSeed(const CImageObject* element) const override;
    bool TryMerge(CImageObject*& seed, CImageObject* element) override;
    bool IsInForwardRange(const CImageObject* seed, const CImageObject* element) const override {
        return element->top <= seed->bottom + mergeDistance;
    }
    bool IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const override { return true; }

    // Merges the object into the picture: the outline takes in the object's area, the
    // object becomes a part (its own parts when it has any) and the picture's class
    // becomes 0x1 with the inherited bits. The object is deleted or owned by the picture.
    static void MergeIntoPicture(COldImageObject& picture, COldImageObject* object);
    // Gives the object an outline when it has none: from its rectangle or parts, smoothed.
    static void EnsureOutline(COldImageObject& object);

private:
    CImageSourceObjects& sourceObjects;
    CImageObjectList& objects;
    int resolution;
    long long squaredResolution;
    const CPictureBuilderParams& params;
    CImageObjectList& separators;
    CImageObjectList& rejected;
    // A trial merged picture kept between the union test and the merge.
    COldImageObject* pendingUnion = nullptr;
    int mergeDistance = 0;
    OxObj::rational ratio;

    // State of the passes around the merging.
    OxObj::CArray<CRectangularArea> boxes;
    CImageObjectList savedGroups;
    CImageObjectList firstPassPictures;

    // Shape tests and measures (PicBuild.cpp).
    bool IsHorizontalBar(const COldImageObject& x) const;
    static bool IsVerticalBar(const COldImageObject& x);
    bool IsBigEnough(const CRectangularArea& x) const;
    bool IsPictureLike(const COldImageObject& x) const;
    bool IsPictureCandidate(const COldImageObject& x) const;
    static bool Covers(const COldImageObject& picture, const COldImageObject& x);
    bool RuleBetween(const COldImageObject& picture, const COldImageObject& x) const;
    bool GutterBetween(const COldImageObject& picture, const COldImageObject& x) const;
    bool JoinTest(COldImageObject& picture, COldImageObject& x, bool strict);
    bool UnionTest(COldImageObject& picture, COldImageObject& x);
    static bool OutlinesWithin(COldImageObject& picture, const COldImageObject& x, int distance);
    long long TextAreaUnder(const COldImageObject& x) const;
    bool EndsTextLineApart(const COldImageObject& picture, const COldImageObject& x) const;
    void DropPendingUnion();

    // Preparation and clean-up passes (PicBuildPasses.cpp).
    void Prepare();
    void FindBoxPictures(CImageObjectList& boxPictures);
    bool IsTextOverPicture(const COldImageObject& x) const;
    void RemoveTextOverPicture(COldImageObject* x);
    bool IsTextHeavy(const COldImageObject& x) const;
    void DissolveBoxedTextGroups();
    bool IsBoxPicture(const CImageObject& x) const;
    void RejectBadPictures(CImageObjectList& list);
    bool IsBadPicture(const COldImageObject& x) const;
    bool IsSignificant(const COldImageObject& x) const;
    bool IsSparse(const COldImageObject& x) const;
    void RestoreFirstPassPictures();
    static void DeleteMatching(CImageObjectList& list, const COldImageObject& object);
    void TakeInSmallObjects();
    bool ShouldAbsorb(const COldImageObject& picture, const COldImageObject& x) const;
};

// Cuts every outline rectangle taller than 3/2 of a sixth of an inch (at least one
// pixel) from the bottom into bands of that height; the top band keeps the rest.
void CutOutlineIntoBands(COldImageObject& object);
// Whether the parts of a group look like text (true for a group without parts).
bool PartsLookLikeText(const COldImageObject& group);

} // namespace LA7
