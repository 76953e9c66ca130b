#pragma once

// The classifier of simple image objects on Chinese, Japanese and Korean pages. Each
// object is sorted into a size bucket by its height (feature 24) and an aspect bucket
// by its width over height (feature 0), tested against the bucket's feature box and
// given the bucket's class bits; thin strokes are then reclassified as strokes, and
// large objects that enclose many small ones (frames, pictures, stamps) lose their
// letter classes. The simple-object classifier owns it for CJK pages and forwards its
// three steps: each object on its own (ClassifyList), the review of large objects
// against the list and a second list (ReviewLargeObjects), and a closing pass that
// does nothing on CJK pages (FinishList).
//
// On vertical text (horizontal flag false) the bucket rules see every object turned a
// quarter (x and y swapped with the two run counts); the stroke tests always see it
// as it lies on the page. The classifier keeps no state between objects.

#include <cstdint>

#include "OxObj/Rational.h"
#include "Stages/CJK/CJKFeatures.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"

// The scale handed to the shape rules: S = r / 75 as a fraction and r itself.
struct CCJKScale {
    OxObj::rational scale;
    int resolution;

    explicit CCJKScale(int resolution) : scale(CJKScale(resolution)), resolution(resolution) {}
};

class CCJKSimpleImageObjectClassifier : public CImageObjectClassifierBase {
public:
    // resolution: dots per inch of the objects' coordinates; horizontal: the text runs
    // horizontally.
    CCJKSimpleImageObjectClassifier(int resolution, bool horizontal);

    int Resolution() const { return resolution; }
    bool IsHorizontal() const { return horizontal; }

    // This classifier takes legacy objects (kind 10).
    virtual bool IsClassifiable(const CImageObject* object) const;
    virtual CImageObjectClassBits GetClassBits(const CImageObject* object) const;
    // The class word for writing.
    virtual CImageObjectClassBits& GetClassBitsRef(CImageObject* object) const;
    virtual const CComponentStatistics& GetStatistics(const CImageObject* object) const;
    virtual void SetStatistics(CImageObject* object, const CComponentStatistics& statistics) const;

    // Every object in list order.
    void ClassifyList(CImageObjectList& objects);
    // ClassifyList, then ReviewLargeObjects.
    void ClassifyAndReview(CImageObjectList& objects, const CImageObjectList& second);
    // Objects without a letter, stroke or punctuation class become exactly 0x1; large
    // objects that enclose many objects of the list or of the second list (sorted by
    // top) lose their letter classes. Sorts the list along the text direction.
    void ReviewLargeObjects(CImageObjectList& objects, const CImageObjectList& second);
    // Nothing on CJK pages.
    void FinishList(CImageObjectList& objects) {}

    // ORs the bucket classes into the object's class word, then makes a thin stroke
    // exactly 0x4 (horizontal) or 0x8 (vertical). Internal error
    // "CJKSimpleImageObjectClassifier" 79 unless IsClassifiable.
    void ClassifyObject(CImageObject* object) const;

    void ClassifyEach(CImageObjectList& objects) override { ClassifyList(objects); }
    void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& second) override {
        ReviewLargeObjects(objects, second);
    }
    void CompleteClasses(CImageObjectList& objects) override { FinishList(objects); }

    // The class word after the bucket and post rules, starting from classBits, for a
    // rectangle and statistics already turned to the text direction. Shapes whose
    // features are undefined (no pixels) keep classBits.
    static std::uint32_t ClassifyShape(std::uint32_t classBits, const CRectangularArea& rect,
                                       const CComponentStatistics& statistics, const CCJKScale& scale);
    // The stroke tests on the object as it lies on the page.
    static bool IsVerticalStroke(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                 const CCJKScale& scale);
    static bool IsHorizontalStroke(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                   const CCJKScale& scale);
    static bool IsFlatDash(const CRectangularArea& rect, const CComponentStatistics& statistics,
                           const CCJKScale& scale);

private:
    int resolution;
    bool horizontal;

    void ReviewEnclosedObjects(CImageObject* large);
    void ReviewEnclosingAreas(CImageObjectList& objects, const CImageObjectList& second);
};

// The classifier of the current object generation: simple objects (kinds 2 and 3);
// writing a class word clears the object's cached text and mark qualities.
class CCJKSimpleImageObjectClassifierForLA8 : public CCJKSimpleImageObjectClassifier {
public:
    CCJKSimpleImageObjectClassifierForLA8(int resolution, bool horizontal)
        : CCJKSimpleImageObjectClassifier(resolution, horizontal) {}

    bool IsClassifiable(const CImageObject* object) const override;
    CImageObjectClassBits GetClassBits(const CImageObject* object) const override;
    CImageObjectClassBits& GetClassBitsRef(CImageObject* object) const override;
    const CComponentStatistics& GetStatistics(const CImageObject* object) const override;
    void SetStatistics(CImageObject* object, const CComponentStatistics& statistics) const override;
};

// Registers both CJK classifiers with the simple-object classifier: the creator's
// first value is the resolution, bit 0x1 of the second the horizontal direction.
void RegisterCJKImageObjectClassifiers();
