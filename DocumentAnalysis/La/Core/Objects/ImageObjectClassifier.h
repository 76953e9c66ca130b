#pragma once

// The image-object classifiers: what a connected-component object is (a horizontal or
// vertical line, a letter-like object at one of several levels, a small dense object
// or nothing), decided by a fixed cascade of exact rational threshold tests on a
// feature record measured from its rectangle and component statistics. The base
// serves the legacy objects (kind 10), the newer flavour the simple objects (kinds 2
// and 3); both share every test. A second threshold set serves the sessions that ask
// for it (attribute bit 0x20).

#include <cstdint>

#include "Core/Objects/ImageObject.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"
#include "Export/RectangularArea.h"

// The session attribute bit that selects the second threshold set.
constexpr std::uint32_t ClassifierAlternativeThresholdsBit = 0x20;

class CImageObjectClassifier : public CImageObjectClassifierBase {
public:
    // resolution: dots per inch of the objects' coordinates; horizontal false
    // transposes every rectangle and exchanges the run counts before measuring;
    // alternativeThresholds selects the second threshold set.
    CImageObjectClassifier(int resolution, bool horizontal, bool alternativeThresholds = false);

    int Resolution() const { return resolution; }
    bool IsHorizontal() const { return horizontal; }
    // Set at construction: line tests are allowed and the closing pass leaves
    // unclassified objects alone.
    bool IsLegacy() const { return legacy; }

    virtual bool CanClassify(const CImageObject* object) const;
    virtual CImageObjectClassBits ClassBitsOf(const CImageObject* object) const;
    virtual CImageObjectClassBits& ClassBitsForWrite(CImageObject* object) const;
    virtual const CComponentStatistics& StatisticsOf(const CImageObject* object) const;
    virtual void SetStatisticsOf(CImageObject* object, const CComponentStatistics& statistics) const;

    // Internal error "ImageObjectClassifier" 622 unless CanClassify; ORs the measured
    // class into the object's class word.
    void ClassifyObject(CImageObject* object) const;
    // The class bits of a rectangle and statistics (already in the classification
    // direction).
    std::uint32_t ComputeClassBits(const CRectangularArea& rect, const CComponentStatistics& statistics) const;

    // Step 1: every object on its own.
    void ClassifyEach(CImageObjectList& objects) override;
    // Step 2: the references must be sorted by position in the direction (internal
    // error 526); the list is sorted, every object post-checked, then the neighbour pass.
    void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& references) override;
    // Step 3: the closing pass.
    void CompleteClasses(CImageObjectList& objects) override;

protected:
    bool legacy = true;

private:
    int resolution;
    bool horizontal;
    bool alternative;

    CRectangularArea RectAlong(const CImageObject* object) const;
    CComponentStatistics StatisticsAlong(const CImageObject* object) const;
    void PostCheck(CImageObject* object, CImageObject* next);
    void SplitCheck(CImageObject* object, CImageObject* next);
    void NeighbourPass(CImageObjectList& objects, const CImageObjectList& references);
    bool IsSortedAlong(const CImageObjectList& list) const;
};

// The newer flavour: simple objects (kinds 2 and 3); writing a class word clears the
// object's cached qualities. Its owner clears the legacy flag after construction.
class CImageObjectClassifierForLA8 : public CImageObjectClassifier {
public:
    CImageObjectClassifierForLA8(int resolution, bool horizontal, bool alternativeThresholds = false)
        : CImageObjectClassifier(resolution, horizontal, alternativeThresholds) {}

    bool CanClassify(const CImageObject* object) const override;
    CImageObjectClassBits ClassBitsOf(const CImageObject* object) const override;
    CImageObjectClassBits& ClassBitsForWrite(CImageObject* object) const override;
    const CComponentStatistics& StatisticsOf(const CImageObject* object) const override;
    void SetStatisticsOf(CImageObject* object, const CComponentStatistics& statistics) const override;

    bool LeavesUnclassifiedWithoutClass() const override { return legacy; }
    void SetLeavesUnclassifiedWithoutClass(bool leave) override { legacy = leave; }
};

// Registers the two general classifiers with the simple-object classifier: the
// creator's first value is the resolution, the second the direction (1 horizontal)
// with ClassifierAlternativeThresholdsBit selecting the second threshold set.
void RegisterGeneralImageObjectClassifiers();
