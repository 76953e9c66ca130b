#pragma once

// The dot-matrix print expert of the object extraction: components of dot-matrix
// print that the component analysis sees as large, sparse shapes (a whole printed
// word joined through its dots) are set aside and become region-shaped objects, so
// that the letters and words are not built from them.
//
// FindSuspiciousComponents picks them; BuildRegions makes their objects from the
// page's indexed run-length image. FindMatrixZones finds the parts of a page that
// look matrix-printed: square cells of a quarter inch whose objects are mostly dust
// beside few letters, merged and kept where they cover at least a square inch.
// CompareLineSets judges whether the lines found there with the matrix assumption
// are better than those found without it.

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Objects/LineImageObject.h"

class CMatrixExpert {
public:
    // The indexed image of the page's black components and its resolution; borrowed.
    CMatrixExpert(const CIndexedRLEImage& image, int resolution) : image(image), resolution(resolution) {}

    // Moves, in order, the components whose shorter side is at least 18 points, whose
    // longer side is at least 45 points and whose pixels fill at most 9/10 of their
    // box to the output chain; the others stay.
    void FindSuspiciousComponents(CConnectedComponentList& components, CConnectedComponentList& output) const;

    // Appends for each component, in order, a non-rectangular simple object whose
    // region is the union of the component's runs in the indexed image.
    void BuildRegions(const CConnectedComponentList& components, CImageObjectList& output) const;

    // Sets the matrix region: the parts of the area that look matrix-printed, judged
    // from the objects of the extracted objects' main list that lie inside the area.
    // Below 5 dpi (no cells) the region keeps its value.
    void FindMatrixZones(const Rgn::CRegion& area, CExtractedImageObjects& objects);
    const Rgn::CRegion& MatrixRegion() const { return matrixRegion; }

    // The class of a cell from the objects that meet it: 0 no matrix print, 1 unsure,
    // 2 matrix print, 3 too little to judge. sure: the objects taller than 16 points.
    int ClassifyZone(const CRectangularArea& cell, const OxObj::CArray<CImageObject*>& possible,
                     const OxObj::CArray<CImageObject*>& sure) const;

    // True when the lines built from the second object set (made with the matrix
    // assumption) are judged better than those of the first, over the zone region.
    // Internal errors ("MatrixExpert") when the zone does not contain the matrix
    // region or the sets have different resolutions.
    bool CompareLineSets(const Rgn::CRegion& zone, CExtractedImageObjects& first, CExtractedImageObjects& second) const;
    // The lines of the set's objects inside the zone, without the narrow ones and
    // those IsLineAccepted rejects.
    void BuildCheckedLines(const Rgn::CRegion& zone, CExtractedImageObjects& set,
                           const OxObj::CArray<CImageObject*>& setAside, CImageObjectList& lines) const;
    // A line of enough text quality whose objects sit in its zones and that no
    // set-aside object meets.
    bool IsLineAccepted(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& setAside) const;
    // How much an object looks like a letter, 0 for objects of 20 points or taller.
    CQuality GetObjectQuality(const CImageObject& object) const;
    // The line's own objects against the other set's objects over it: positive
    // when the matrix assumption (flag set: the line is of the second set) is better.
    int GetLineScore(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& others, bool flag) const;

private:
    const CIndexedRLEImage& image;
    int resolution;
    Rgn::CRegion matrixRegion;
};
