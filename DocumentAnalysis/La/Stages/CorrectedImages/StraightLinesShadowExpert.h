#pragma once

// Evens out the print strength of a grey page across its columns: the darkest print of
// every column is sampled in the middle four fifths of the rows, each column gets the
// gain that brings its darkest print to that of the page's darkest column (outer tenths
// left out), and the gains are smoothed by a running median and five moving means over
// windows of the resolution / 15 and / 30 columns. The new image is made row by row by
// the host through a CDeshadeGrayImageFetcher; it is never held here as a whole.

#include <vector>

#include "Host/Image.h"

class CStraightLinesShadowExpert {
public:
    // Over a grey image: another colour kind is internal error
    // "StraightLinesShadowExpert" 32, differing resolutions line 33.
    explicit CStraightLinesShadowExpert(Image::IImage* image);

    // A new grey image of the source's size and resolution with the shading removed.
    OxObj::CPtr<Image::IImage> CreateDeshadedImage();

    // One gain a column; every gain 1 when no row is sampled (an image without rows).
    std::vector<double> ComputeGains();

    // The running median and the five moving means over the gains, in place.
    static void SmoothGains(std::vector<double>& gains, int resolution);

private:
    // The largest darkness of every column over the sampled rows; empty when no row
    // is sampled.
    std::vector<int> ComputeColumnMaxima();
    // The largest column maximum outside the outer tenths (0 when that range is empty).
    int GetTrimmedMaximum(const std::vector<int>& maxima) const;

    OxObj::CPtr<Image::IImage> image;
    int width = 0;
    int height = 0;
    int resolution = 0;
};
