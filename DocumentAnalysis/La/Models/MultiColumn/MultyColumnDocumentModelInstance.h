#pragma once

// One reading of a region as several text columns side by side: the columns (left to
// right), the model objects made with them, the image objects their extraction set
// aside, the readings of the area above and below the columns, and the incuts with
// the readings of their nested searches. Its result lists the found blocks in reading
// order: the header, the incuts above the columns, the columns, the incuts below them,
// the other incuts and the footer.

#include "Models/SingleColumn/SingleColumnDocumentModel.h"

// An incut of a multi-column reading: its rectangle and the finder's four values in
// the incut record (zeros for incuts the model makes itself), with the reading of its
// nested search (null when it has none).
using CIncutLayout = CAnalysedIncut;
using CIncutLayoutArray = OxObj::CArray<CIncutLayout>;
using CTextColumnArray = OxObj::CPointerArray<CTextColumnDocumentModelObject>;

class CMultyColumnDocumentModelInstance : public CDocumentModelInstance {
public:
    // Takes over the columns, objects, set-aside list and incuts (the containers are
    // left empty) and shares the header and footer readings. Internal error
    // ("MultyColumnDocumentModelInstance" 196) for fewer than two columns.
    CMultyColumnDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                      CTextColumnArray& columns, CModelObjectArray& objects, CImageObjectList& list,
                                      CDocumentModelInstance* header, CDocumentModelInstance* footer,
                                      CIncutLayoutArray& incuts, CQuality quality, int alignment);
    ~CMultyColumnDocumentModelInstance() override;

    int GetTextHeight() const override { return textHeight; }
    int GetLineSpan() const override { return lineSpan; }

    const CTextColumnArray& Columns() const { return columns; }
    const CModelObjectArray& ModelObjects() const { return objects; }
    const CIncutLayoutArray& Incuts() const { return incuts; }
    CDocumentModelInstance* Header() const { return header.Get(); }
    CDocumentModelInstance* Footer() const { return footer.Get(); }
    int PrevailingAlignment() const { return alignment; }

protected:
    CQuality CalculateQuality() override { return quality; }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    CTextColumnArray columns;
    CModelObjectArray objects;
    CImageObjectList list;
    CDocumentModelInstancePtr header;
    CDocumentModelInstancePtr footer;
    CIncutLayoutArray incuts;
    CQuality quality;
    int textHeight = -1;
    int lineSpan = -1;
    int alignment = 0;

    void CalculateSizeMeasures();
};

// The multi-column reading of an instance, under the wrappers the comparator looks
// through; null when there is none.
CMultyColumnDocumentModelInstance* FindMultyColumnInstance(CDocumentModelInstance* instance);
