/*
 * Gives the model objects two ratings through one shared object without state: alignment quality
 * comes from a CAlignment built anew on each call, and caption sets go straight to
 * RateParagraphSet.
 */
#include "Stages/Paragraphs/ParagraphRatings.h"

#include "Page/Interpretation/ModelObjectRatings.h"
#include "Stages/Paragraphs/Alignment.h"
#include "Stages/Paragraphs/CaptionFinder.h"

namespace {

class CParagraphRatings : public CModelObjectRatings {
public:
    CQuality RateAlignment(const OxObj::CArray<CLineDocumentModelObject*>& lines, int type) const override {
        CAlignment alignment(lines);
        return alignment.GetQuality(type);
    }
    CQuality RateCaptionSet(const OxObj::CArray<CParagraphDocumentModelObject*>& paragraphs) const override {
        return RateParagraphSet(paragraphs);
    }
};

// Installed by address, so it needs static lifetime.
const CParagraphRatings paragraphRatings;

} // namespace

void InstallParagraphRatings() { CModelObjectRatings::Install(&paragraphRatings); }
