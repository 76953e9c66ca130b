#pragma once

// The one-picture model: the whole region of the context read as a single picture.
// The generator proposes at most one instance, whose analysis result is one picture
// block over the context's region. It competes with the text models wherever the
// mask allows it and is the only model of the nested searches of incuts marked as
// pictures.

#include <memory>

#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Models/Search/DocumentModelGenerator.h"
#include "Stages/TextColumns/TextColumnExtractor.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"

// What the model needs of the picture stage; a null entry is a service that is not
// there, and the model then proposes nothing.
struct CPictureServices {
    // How well the objects read as pictures inside the rectangle.
    CQuality (*RateModelPictures)(const CDocumentModelContext& context, const CRectangularArea& rect,
                                  const OxObj::CArray<CImageObject*>& objects) = nullptr;
    // One picture over the objects inside the context's region, or null; the objects
    // the classification set apart go into the two arrays and the list, the lines and
    // paragraphs the picture refers to (its captions and inner text) into made.
    CPictureDocumentModelObject* (*ExtractOnePicture)(const CDocumentModelContext& context,
                                                      const OxObj::CArray<CImageObject*>& objects, bool secondSwitch,
                                                      OxObj::CArray<CImageObject*>& first,
                                                      OxObj::CArray<CImageObject*>& second, CImageObjectList& list,
                                                      CModelObjectArray& made) = nullptr;
};
CPictureServices& PictureServices();

class COnePictureDocumentModelInstance : public CDocumentModelInstance {
public:
    // Takes over the picture, the list's objects and the model objects it refers to.
    COnePictureDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                     CPictureDocumentModelObject* picture,
                                     const OxObj::CArray<CImageObject*>& pictureObjects, CImageObjectList& list,
                                     CModelObjectArray& made, CQuality generationQuality);
    ~COnePictureDocumentModelInstance() override { delete picture; }

    const CPictureDocumentModelObject& Picture() const { return *picture; }
    CQuality GetGenerationQuality() const { return generationQuality; }

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override { return Rgn::CRegion(picture->Rect().ToRect()); }

private:
    CPictureDocumentModelObject* picture;
    OxObj::CArray<CImageObject*> pictureObjects;
    CImageObjectList objectList;
    CModelObjectArray madeObjects;
    CQuality generationQuality;
};

class COnePictureDocumentModelGenerator : public CDocumentModelGenerator {
public:
    // The mode flag under which the model proposes nothing.
    static constexpr std::uint32_t NoPictureMode = 0x2;

    // Whether the region can be one picture: not under the mode flag, one interval per
    // row band, a coverage with blocks, and strong inner white splits no taller in sum
    // than four times the region.
    bool IsSuitable();

protected:
    void Initialize() override;
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override { return CQuality::Maximum; }

private:
    std::unique_ptr<CRXYCCoverage> coverage;

    CDocumentModelInstancePtr MakeInstance();
};

// True when every non-empty row band of the region holds exactly one interval.
bool HasOneIntervalPerBand(const Rgn::CRegion& region);

// Fills the picture services from the picture stage: the picture rating of the
// objects and the extraction of one picture.
void ConnectPictureModelServices();

// Registers the generator under its mask bit.
void RegisterOnePictureModel();
// Registers every body model of the page search (single column, one picture).
void RegisterBodyDocumentModels();
