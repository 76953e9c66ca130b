#pragma once

// The shadow expert finds the unshaded rectangle of a page region: the rectangle that
// holds the page's real content, free of the dark bands a book binding, a scanner lid
// or a neighbouring page leave along the edges of a scan. From the area the page skew
// leaves safe it finds the text kernel, then grows or trims a rectangle around it in
// three modes (base, noise removal, kernel expansion) and writes the rectangles and
// the object marks into the caller's shadow description.

#include <vector>

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Core/Regions/RegionN.h"
#include "Export/RectangularArea.h"
#include "Stages/Shadows/ShadowDescription.h"

class CShadowExpert {
public:
    // Collects the region's objects into the description and registers them. The
    // text height is in pixels; -1 takes 10 pt. Internal error "ShadowExpert" 1910
    // when the description's objects are registered already.
    CShadowExpert(CExtractedImageObjects& objects, const Rgn::CRegion& region, int textHeight, bool isCJK,
                  CShadowDescription& description);
    CShadowExpert(const CShadowExpert&) = delete;
    CShadowExpert& operator=(const CShadowExpert&) = delete;

    // Runs one mode (the base analysis first when it has not run on the description).
    // Modes 1 and 2 run once per description: internal errors "ShadowExpert" 2089
    // and 2094 on a second run, 2099 for an unknown mode.
    void Analyse(int mode);

    // The text kernel rectangle; empty when no kernel was found.
    const CRectangularArea& KernelRect() const { return kernelRect; }
    int TextHeight() const { return textHeight; }

private:
    // Profiles of one direction of the noise removal, indexed from U's start.
    struct CProfiles;
    struct CSpan {
        int lo;
        int hi;
    };
    struct CInterval {
        int start;
        int end;
    };

    CExtractedImageObjects& objects;
    const Rgn::CRegion& region;
    CRectangularArea regionRect;
    int textHeight;
    bool isCJK;
    CShadowDescription& description;
    CRectangularArea unshadedRect;
    CRectangularArea kernelRect;
    OxObj::CArray<CImageObject*> whiteSeparators;
    OxObj::CArray<CImageObject*> extraObjects;
    int mode = SAM_Base;
    CImageObjectList whiteTextLines;
    CImageObjectList blackTextLines;

    int Points(int points) const;
    int Resolution() const { return objects.ExtractionResolution(); }

    // Base mode.
    void AnalyseBase();
    CRectangularArea GetSuperRect() const;
    void CutPicturesAndMarkSides();
    void CutObjectByKernel(CImageObject* object, std::vector<CImageObject*>& working);
    void MarkShadowSide(int side, const CRectangularArea& bounds, const std::vector<CImageObject*>& working,
                        const CObjectsMap<CImageObject>& map);
    void MarkSideCandidates(int side, int strictness, const CRectangularArea& bounds,
                            const std::vector<CImageObject*>& working, const CObjectsMap<CImageObject>& map);
    CRectangularArea GetSideStrip(int side, const CRectangularArea& bounds) const;
    bool IsSeparatorExempt(int side, const CImageObject& separator, const CRectangularArea& bounds,
                           const CObjectsMap<CImageObject>& map) const;
    bool TouchesMarkedObject(const CImageObject& object, int side, const CObjectsMap<CImageObject>& map) const;
    bool HasTooMuchTextInSide(int side, const std::vector<CImageObject*>& working) const;
    bool HasMoreTextThanNoiseInSide(int side, const std::vector<CImageObject*>& working) const;
    void ClearSideMarks(int side, const std::vector<CImageObject*>& working);
    void TrimByShadowRegion(const std::vector<CImageObject*>& working);
    void MarkObjectsOutsideBase();

    // Kernel expansion.
    void ExpandKernel();
    void ExpandByCloseObjects();
    bool IsCloseObject(const CImageObject& object, const std::vector<CImageObject*>& sideWhiteSeparators) const;
    bool IsLineHeightWord(const CImageObject& object, bool lineTest) const;
    bool SitsOnKernelLine(const CImageObject& object) const;
    bool IsKernelEdgeInitial(const CImageObject& object) const;
    int ClassifyKernelSeparator(const CImageObject& separator) const;
    bool IsCoarseDottedRule(const CImageObject& separator) const;
    bool IsPoorBlackRule(const CImageObject& separator) const;

    // Noise removal.
    void RemoveNoise();
    void ChooseBoundingWhiteSeparators(CRectangularArea& left, CRectangularArea& right);
    bool IsGoodWhiteSeparator(const CImageObject& separator);
    void RemoveNoiseByProfiles(const CRectangularArea& leftSeparator, const CRectangularArea& rightSeparator);
    CSpan TrimHorizontally(const CRectangularArea& leftSeparator, const CRectangularArea& rightSeparator, bool opening);
    CSpan TrimVertically(bool opening);
    bool IsHorizontalText(const CImageObject& object) const;
    int FindProfileCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span, bool left,
                       const std::vector<CInterval>& intervals) const;
    bool IsNoisyMargin(const std::vector<int>& text, const std::vector<int>& noise) const;
    int FindTopCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span,
                   const std::vector<CInterval>& intervals) const;
    int FindBottomCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span,
                      const std::vector<CInterval>& intervals) const;
    bool IsNoiseBand(const CSpan& span, const CInterval& interval, int qualityThreshold, int size) const;
    bool IsLongDottedRule(const CImageObject& object) const;
    std::vector<CInterval> BuildObjectIntervals(const std::vector<int>& total, const std::vector<int>& text) const;
    bool objectsMapChecked = false;

    // Growing and final marks.
    void ExpandBySeparators();
    void ExpandBySeparator(const CImageObject& separator);
    void ExpandByWhiteSpace();
    void MarkObjectsForMode();

    friend class CShadowExpertTestAccess;
};
