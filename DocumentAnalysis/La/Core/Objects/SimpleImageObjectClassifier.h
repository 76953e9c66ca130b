#pragma once

// The classifier of simple image objects: it owns the one classifier that serves
// the requests (general or CJK, older or newer generation) and forwards the
// classification steps to it. The shape tests that rate a component as a letter or
// as the dot of a dotted separator live here too.

#include "Core/Objects/ImageObject.h"
#include "Core/Objects/ImageObjectClassBits.h"
#include "OxObj/PtrOwner.h"
#include "UnSup/Quality.h"
#include "Export/RectangularArea.h"

// The classifier family: the three classification steps over object lists and the
// access to the simple objects' class words and statistics.
class CImageObjectClassifierBase {
public:
    virtual ~CImageObjectClassifierBase() = default;

    // Classifies each object of the list on its own.
    virtual void ClassifyEach(CImageObjectList& objects) = 0;
    // Checks each object against a second list of objects.
    virtual void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& neighbours) = 0;
    // The closing pass over the classified objects.
    virtual void CompleteClasses(CImageObjectList& objects) = 0;
    // The three steps in order.
    virtual void Classify(CImageObjectList& objects, const CImageObjectList& neighbours);

    // Whether objects the classifier could not classify stay without a class; only the
    // newer general classifier has this option, and only it answers true.
    virtual bool LeavesUnclassifiedWithoutClass() const { return false; }
    virtual void SetLeavesUnclassifiedWithoutClass(bool leave) {}

    // Kinds 2 and 3.
    static bool IsSimpleImageObject(const CImageObject* object);
    // The class word of a simple object.
    static CImageObjectClassBits GetClassBits(const CImageObject* object);
    // Write access to the class word; the object's cached qualities are cleared.
    static CImageObjectClassBits& GetClassBitsForUpdate(CImageObject* object);
    // The component statistics of a simple object.
    static const CComponentStatistics& GetStatistics(const CImageObject* object);
};

// The four classifiers a simple-object classifier may own.
enum TSimpleObjectClassifierKind {
    SOCK_General = 0,
    SOCK_GeneralForLA8 = 1,
    SOCK_CJK = 2,
    SOCK_CJKForLA8 = 3,
    SOCK_Count = 4
};

// Makes one classifier from the two parameters the simple-object classifier hands on.
using TImageObjectClassifierCreator = CImageObjectClassifierBase* (*)(int a, int mode);

class CSimpleImageObjectClassifier {
public:
    // Makes the classifier for the flags: older generation the general or the CJK
    // classifier, newer generation their newer forms. The newer general classifier
    // gives unclassified objects its default class (internal error
    // "SimpleImageObjectClassifier" 56 when it already does).
    CSimpleImageObjectClassifier(int a, int mode, bool isCJK, bool olderGeneration);
    CSimpleImageObjectClassifier(const CSimpleImageObjectClassifier&) = delete;
    CSimpleImageObjectClassifier& operator=(const CSimpleImageObjectClassifier&) = delete;

    // The classifiers register how they are made, since the CJK ones belong to the
    // text-line stages that are built on these types. A kind without a creator leaves
    // the classifier without one: every request is then an internal error ("PtrOwner").
    static void RegisterCreator(TSimpleObjectClassifierKind kind, TImageObjectClassifierCreator creator);
    static TImageObjectClassifierCreator Creator(TSimpleObjectClassifierKind kind);

    bool IsCJK() const { return isCJK; }
    int A() const { return a; }
    int Mode() const { return mode; }

    void ClassifyEach(CImageObjectList& objects);
    void ClassifyInContext(CImageObjectList& objects, const CImageObjectList& neighbours);
    void CompleteClasses(CImageObjectList& objects);
    void Classify(CImageObjectList& objects, const CImageObjectList& neighbours);

private:
    int a;
    int mode;
    bool isCJK;
    OxObj::CPtrOwner<CImageObjectClassifierBase> cjkClassifier;
    // Declared last, so deleted first.
    OxObj::CPtrOwner<CImageObjectClassifierBase> generalClassifier;

    // The owner of the classifier that serves the requests.
    OxObj::CPtrOwner<CImageObjectClassifierBase>& Owner();
};

// The letter test on a component's shape (y across the text; vertical swaps x and y
// and the two run counts): the maximum, or the minimum when the component is lower
// than the minimum height, its ink is too sparse or too dense for its runs, its
// runs do not fit its size, or when the maximum is below the threshold.
CQuality IsLetterShape(bool isVertical, const CRectangularArea& rect, const CComponentStatistics& statistics,
                       int minimumHeight, CQuality threshold);

// How much a component looks like the dot of a dotted separator at the resolution
// (vertical swaps x and y and the two run counts); every step that falls below the
// threshold gives the minimum. Internal error for an empty rectangle.
CQuality RateDot(bool isVertical, int resolution, const CRectangularArea& rect, const CComponentStatistics& statistics,
                 CQuality threshold);

// How much two neighbouring letters of one text line look alike in size (y across
// the text): the rising quality over [2/5, 3/4] of the smaller height over the larger
// times the rising quality over [fullOverlap / 2, fullOverlap] of their vertical
// overlap over the height of their union.
CQuality LetterHeightSimilarity(const CRectangularArea& a, const CRectangularArea& b,
                                const OxObj::rational& fullOverlap);
// How much two letters look alike in stroke (pixels per row run) and run density
// (row runs per length of the longer side), each ratio taken both ways.
CQuality LetterShapeSimilarity(const CRectangularArea& a, const CComponentStatistics& sa, const CRectangularArea& b,
                               const CComponentStatistics& sb);
