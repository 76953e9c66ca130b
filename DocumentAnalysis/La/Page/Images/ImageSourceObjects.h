#pragma once

// The page's objects for the legacy pipeline: nine lists of old image objects
// converted from the page's extracted objects at the reduced scale of the page image
// source, each sorted by top, then left (list 2 as converted):
//   1 separators (black, dotted and gradient), 2 strong white separators, 3 zones with
//   their tiles, mixed objects and the objects of list 8, 4 the dots, 5 the noise
//   objects, 6 the black components and solid zones, 7 the white components, 8 the
//   white objects and supplied white words, 9 one object per zone rectangle.
//
// Every converter takes a source list, the destination list of old objects, a clip
// region (null for none) and the scale; a source object whose rectangle the clip
// region does not meet is skipped. A new object is appended, scaled, and deleted
// again when it came out empty or, unless its converter keeps the rectangle alone,
// without black pixels, row runs or column runs. Sources of another kind than the
// converter's are an internal error ("ImageSourceObjects").

#include "OxObj/Rational.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Page/Images/ImageSrc.h"
#include "Core/Objects/ImageObjectLegacy.h"

class CImageSourceObjects {
public:
    static constexpr int ListCount = 9;

    explicit CImageSourceObjects(CImageSrc& imageSource) : imageSource(imageSource) {}
    CImageSourceObjects(const CImageSourceObjects&) = delete;
    CImageSourceObjects& operator=(const CImageSourceObjects&) = delete;

    // List 1 to 9; internal error for another number.
    CImageObjectList& List(int number);
    CImageSrc& ImageSource() const { return imageSource; }

private:
    CImageSrc& imageSource;
    CImageObjectList lists[ListCount];
};

// Converts the extracted objects into the nine lists at the reduction level of their
// extraction resolution and sets the extraction image, reduced, as the image
// source's reduced image with the inverted zones cut out of it.
void FillImageSourceObjects(CExtractedImageObjects& extracted, CImageSourceObjects& objects, const Rgn::CRegion* clip);

// Components: rectangle and statistics of each record.
void ConvertComponents(const CConnectedComponentList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                       const OxObj::rational& scale);
// Simple objects: rectangle, statistics and class word, plus bit 23 for an inverted
// object (flag 0x1) and bit 20 when its first component's statistics come from an outline.
void ConvertSimpleObjects(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                          const OxObj::rational& scale);
// Dotted separators: class bit 6 and bit 3 when vertical, else bit 2; the dots'
// statistics summed and the dots as parts.
void ConvertDottedSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                             const OxObj::rational& scale);
// Separators of at least 716/1024 quality: class bit 5, rectangle alone.
void ConvertStrongSeparators(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                             const OxObj::rational& scale);
// One object per rectangle of each source's region, rectangle alone.
void ConvertZoneRectangles(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                           const OxObj::rational& scale);
// Supplied words: the scaled rectangle, class bits 30 and 20 and the letter classes,
// the word's records as letters and statistics estimated from the rectangle.
void ConvertWords(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                  const OxObj::rational& scale);
// Simple objects (cloned) and supplied words: the simple objects first, then the words.
void ConvertObjectsList(const CImageObjectList& source, CImageObjectList& target, const Rgn::CRegion* clip,
                        const OxObj::rational& scale);
