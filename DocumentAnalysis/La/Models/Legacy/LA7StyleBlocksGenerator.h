#pragma once

// The legacy block model: a second, self-contained block analysis of the page that
// competes in the page-model search as one body model. Its generator proposes one
// instance, whose found text, picture and table blocks are computed in full while it
// is made, and whose quality is fixed at half the quality scale, so the legacy reading
// wins only where every other model rates itself lower.
//
// The pipeline: the X-Y tree of the interpreted region, the builders (lines, small
// objects, boxes), the document tree with its columns, merges and reading order, the
// lifting of text out of pictures, the clean-ups, the clipping and the conversion of
// the tree into found blocks in page coordinates. It runs inside a legacy global
// context opened at the reduced resolution of the page's image source.

#include <memory>

#include "Core/Objects/ImageObjectLegacy.h"
#include "Legacy/La7/DocumentObject.h"
#include "Legacy/La7/LA7RXYCBlock.h"
#include "Models/Search/DocumentModelGenerator.h"
#include "Models/Search/DocumentModelInstance.h"
#include "Page/Images/ImageSourceObjects.h"

class CLA7StyleBlocksInstance : public CDocumentModelInstance {
public:
    CLA7StyleBlocksInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                            const OxObj::CPtr<CDocumentAnalysisResult>& result, const Rgn::CRegion& objectsRegion,
                            int letterHeight, int lineGap);

    // Pixels at page resolution, -1 when unknown.
    int GetTextHeight() const override { return letterHeight; }
    int GetLineSpan() const override { return lineGap; }

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return result; }
    Rgn::CRegion GetObjectsRegion() override { return objectsRegion; }

private:
    OxObj::CPtr<CDocumentAnalysisResult> result;
    Rgn::CRegion objectsRegion;
    int letterHeight;
    int lineGap;
};

class CLA7BlocksModelGenerator : public CDocumentModelGenerator {
public:
    // The quality of the legacy instance and the generator's bound: 512/1024.
    static CQuality LegacyQuality();

    CLA7BlocksModelGenerator() = default;
    ~CLA7BlocksModelGenerator() override = default;

    // The generator's trees and lists, kept after the instance is made. An owning
    // pointer read while null is an internal error ("PtrOwner.h" 35).
    LA7::CDocumentObject& DocumentTree() const;
    LA7::CRXYCBlock& XYTree() const;
    bool HasDocumentTree() const { return documentTree != nullptr; }
    bool HasXYTree() const { return xyTree != nullptr; }
    // Replace the trees (the old one is destroyed).
    void SetDocumentTree(LA7::CDocumentObject* tree) { documentTree.reset(tree); }
    void SetXYTree(LA7::CRXYCBlock* tree) { xyTree.reset(tree); }
    CImageObjectList& LooseObjects() { return looseObjects; }
    CImageObjectList& CutObjects() { return cutObjects; }

    // The extraction resolution of the store's objects over the reduced resolution of
    // the page's image source (integer division). Internal errors: no extracted objects
    // ("Object.h" 245), a reduced resolution not positive or above the page's
    // ("LA7StyleBlocksGenerator" 306).
    int ScaleFactor() const;
    // The image source objects of the running pipeline (internal error outside it).
    CImageSourceObjects& ImageSourceObjects() const;

protected:
    void Initialize() override {}
    // Runs the pipeline and stops the generator.
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override { return LegacyQuality(); }

private:
    std::unique_ptr<LA7::CDocumentObject> documentTree;
    CImageObjectList looseObjects;
    std::unique_ptr<LA7::CRXYCBlock> xyTree;
    CImageObjectList cutObjects;
    CImageSourceObjects* imageSourceObjects = nullptr;
};

// Registers the generator under the legacy bit of the model mask.
void RegisterLA7BlocksDocumentModel();
