#pragma once

// The connected components of a run-length image: every set of black runs (or, in
// the white mode, of the gaps between them) that touch from row to row, diagonal
// contact included, becomes one shared component record with its rectangle and pixel
// statistics. The indexed variant also writes an indexed image whose runs carry the
// number of their component. Noise is separated: components whose larger side is
// below a small size, and, on pages crowded with specks, the smallest components up
// to a size chosen from their size histogram.

#include <cstdint>

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "Core/RunLength/RLEImageBody.h"

class CRLSAExtractor {
public:
    // Holds a reference to the image; resolution in dots per inch; white selects the
    // components of the white runs within the image width.
    CRLSAExtractor(const OxObj::CPtr<CRLEImageBody>& image, int resolution, bool white);

    // Empties the list, then fills it with the components of the image in the order
    // their first runs were met (row by row, left to right). Components smaller than
    // the small size never reach the list; noise found by the statistical filter is
    // deleted. Internal error for a negative small size in pixels.
    void ExtractComponents(CConnectedComponentList& components) const;
    // Empties the list and fills it with every component; the caller's indexed image is
    // replaced by a new one whose runs carry their components' numbers (1 for the first
    // component of the list, then on). Noise (small components when that option is on,
    // then statistical noise when that filter is on) moves to the end of the noise list.
    void ExtractIndexedComponents(CConnectedComponentList& components, CConnectedComponentList& noise,
                                  OxObj::CPtr<CIndexedRLEImage>& indexedImage) const;
    // The statistics of every component of the image merged into one (counts
    // added, the largest maximum) and the rectangle of all its runs, as the
    // components of ExtractComponents merged give them with no component left
    // out; false for an image without a run.
    bool MeasureAllComponents(CComponentStatistics& statistics, CRectangularArea& bounds) const;
    // With noise components, replaces the indexed image by a copy without their runs;
    // with none, leaves the very same image. Internal error for an invalid copy.
    static void RemoveNoiseRuns(const CConnectedComponentList& noise, OxObj::CPtr<CIndexedRLEImage>& indexedImage);

    bool RemovesSmallComponents() const { return removeSmallComponents; }
    void SetRemoveSmallComponents(bool remove) { removeSmallComponents = remove; }
    // In points: a component whose larger side is below it is small.
    const OxObj::rational& SmallSize() const { return smallSize; }
    void SetSmallSize(const OxObj::rational& points) { smallSize = points; }
    bool UsesStatisticalFilter() const { return statisticalFilter; }
    void SetStatisticalFilter(bool use) { statisticalFilter = use; }
    // In points: the largest component size the statistical filter may remove.
    const OxObj::rational& StatisticalSizeLimit() const { return statisticalSizeLimit; }
    void SetStatisticalSizeLimit(const OxObj::rational& points) { statisticalSizeLimit = points; }
    // The filter runs only for at least this many components...
    int StatisticalMinimumCount() const { return statisticalMinimumCount; }
    void SetStatisticalMinimumCount(int count) { statisticalMinimumCount = count; }
    // ...and only for at least this many components per square pixel of their union.
    const OxObj::rational& StatisticalDensity() const { return statisticalDensity; }
    void SetStatisticalDensity(const OxObj::rational& density) { statisticalDensity = density; }

private:
    bool removeSmallComponents = true;
    OxObj::rational smallSize = OxObj::rational(1, 2);
    bool statisticalFilter = true;
    OxObj::rational statisticalSizeLimit = OxObj::rational(4);
    int statisticalMinimumCount = 5000;
    OxObj::rational statisticalDensity = OxObj::rational(1, 150);
    OxObj::CPtr<CRLEImageBody> image;
    int resolution;
    bool white;

    // The small size at the resolution; internal error when negative.
    int SmallSizeInPixels() const;
    // Labels the image into the list; with an indexed image given, fills it too.
    void Label(CConnectedComponentList& components, CIndexedRLEImage* indexedImage) const;
    // Moves the components smaller than the statistical cut to the end of the noise list.
    void FilterStatistically(CConnectedComponentList& components, CConnectedComponentList& noise) const;
};
