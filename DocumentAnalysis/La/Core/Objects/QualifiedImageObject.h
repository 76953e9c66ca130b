#pragma once

// Separator image objects (kinds 6 to 9) and the inverted zone (kind 1): objects
// that carry a quality, combined when one absorbs another.

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"

// Base of the kinds that carry a quality: absorbing another of the same family unites
// rectangles and flags and combines the two qualities as independent evidence.
class CQualifiedImageObject : public CImageObject {
public:
    CQuality Quality() const { return quality; }
    void SetQuality(CQuality newQuality) { quality = newQuality; }

protected:
    explicit CQualifiedImageObject(int kind) : CImageObject(kind) {}
    // The common part of a merge: rectangle, flags and quality.
    void UniteQualified(const CQualifiedImageObject& other);
    void CopyQualifiedTo(CQualifiedImageObject& target, bool transpose) const;

private:
    CQuality quality;
};

// Kind 1: a light-on-dark zone with its region.
class CInvertedZoneImageObject : public CRegionShapedImageObject<CQualifiedImageObject> {
public:
    CInvertedZoneImageObject() : CRegionShapedImageObject(IOK_InvertedZone) {}

    CImageObject* Clone(bool transpose) const override;
    void AbsorbAndDelete(CImageObject* other) override;
};

// Kind 6: a solid black separator line with its region, statistics and the
// components it is made of.
class CBlackSeparatorImageObject : public CRegionShapedImageObject<CQualifiedImageObject> {
public:
    CBlackSeparatorImageObject() : CRegionShapedImageObject(IOK_BlackSeparator) {}
    // The statistics hold the body's measures: its pixels, the image rows it covers
    // (horizontal runs), the image columns it covers (vertical runs), a reserved count,
    // the thickness (maximum) and the end flags (flags).
    const CComponentStatistics& Statistics() const { return statistics; }
    int BodyPixelCount() const { return statistics.blackPixels; }
    int VerticalCoverage() const { return statistics.horizontalRuns; }
    int HorizontalCoverage() const { return statistics.verticalRuns; }
    int Thickness() const { return statistics.maximum; }
    // Bits 1 left, 2 top, 4 right and 8 bottom: that end meets something that holds it.
    std::uint16_t EndFlags() const { return statistics.flags; }
    void SetEndFlags(std::uint16_t flags) { statistics.flags = flags; }
    void SetStatistics(const CComponentStatistics& newStatistics) { statistics = newStatistics; }
    CConnectedComponentList& Components() { return components; }
    const CConnectedComponentList& Components() const { return components; }

    CImageObject* Clone(bool transpose) const override;
    void AbsorbAndDelete(CImageObject* other) override;

private:
    CComponentStatistics statistics;
    CConnectedComponentList components;
};

// Kind 7: a dotted separator with the components of its dots.
class CDottedSeparatorImageObject : public CQualifiedImageObject {
public:
    CDottedSeparatorImageObject() : CQualifiedImageObject(IOK_DottedSeparator) {}
    CConnectedComponentList& Dots() { return dots; }
    const CConnectedComponentList& Dots() const { return dots; }

    CImageObject* Clone(bool transpose) const override;
    // Unites rectangles and flags, combines the qualities and takes over the other's dots.
    void AbsorbAndDelete(CImageObject* other) override;

private:
    CConnectedComponentList dots;
};

// Kind 8: an edge between differently shaded areas.
class CGradientSeparatorImageObject : public CQualifiedImageObject {
public:
    CGradientSeparatorImageObject() : CQualifiedImageObject(IOK_GradientSeparator) {}
    std::int32_t Value() const { return value; }
    void SetValue(std::int32_t newValue) { value = newValue; }
    CImageObject* Clone(bool transpose) const override;
    void AbsorbAndDelete(CImageObject* other) override;

private:
    std::int32_t value = 0;
};

// Kind 9: a white separator (a gap).
class CWhiteSeparatorImageObject : public CQualifiedImageObject {
public:
    CWhiteSeparatorImageObject() : CQualifiedImageObject(IOK_WhiteSeparator) {}
    CImageObject* Clone(bool transpose) const override;
    void AbsorbAndDelete(CImageObject* other) override;
};
