#pragma once

// The dot-matrix print expert of the object extraction: components of dot-matrix
// print that the component analysis sees as large, sparse shapes (a whole printed
// word joined through its dots) are set aside and become region-shaped objects, so
// that the letters and words are not built from them.
//
// FindSuspiciousComponents picks them; BuildRegions makes their objects from the
// page's indexed run-length image.

#include "Src/Extraction/IndexedRLEImage.h"
#include "Src/Objects/ConnectedComponent.h"
#include "Src/Objects/ImageObject.h"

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

private:
    const CIndexedRLEImage& image;
    int resolution;
};
