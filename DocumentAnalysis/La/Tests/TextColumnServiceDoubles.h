#pragma once

// Stand-ins for the rating entries of the text-column services that rate everything
// at the maximum, so that a model's own factors decide, and a builder of finished
// columns.

#include <initializer_list>

#include "Models/SingleColumn/TextColumnServices.h"

namespace ColumnServiceDoubles {

inline CQuality FullBlocks(const CDocumentModelContext&, CRXYCCoverage&, const CTextColumnDocumentModelObject&) {
    return CQuality::Maximum;
}
inline CQuality FullSet(const CDocumentModelContext&, const OxObj::CArray<CDocumentModelObject*>&,
                        const CTextColumnDocumentModelObject&) {
    return CQuality::Maximum;
}
inline CQuality FullPair(const CDocumentModelContext&, const Rgn::CRegion&, const Rgn::CRegion&, int) {
    return CQuality::Maximum;
}
inline CQuality FullSequence(const CDocumentModelContext&, const CTextColumnDocumentModelObject&) {
    return CQuality::Maximum;
}

// Sets the five rating entries to the maximum.
inline void SetFullRatings(CTextColumnServices& services) {
    services.BlocksQuality = &FullBlocks;
    services.SetQuality = &FullSet;
    services.LayoutQuality = &FullSet;
    services.PairQuality = &FullPair;
    services.ObjectSequence = &FullSequence;
}

// A finished column of the objects whose region is its rectangle.
inline CTextColumnDocumentModelObject* FinishedColumnOf(std::initializer_list<CDocumentModelObject*> content) {
    CTextColumnDocumentModelObject* column = CTextColumnDocumentModelObject::Create();
    OxObj::CArray<CDocumentModelObject*> objects;
    for (CDocumentModelObject* object : content) {
        objects.Add(object);
    }
    column->AddObjects(objects);
    column->Finish();
    column->Region() = Rgn::CRegion(column->Rect().ToRect());
    return column;
}

} // namespace ColumnServiceDoubles
