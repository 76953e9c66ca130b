// The pictures whose tone the texture search erased and the page's reading lost.
// A halftone's light dots and a photograph's mid tones are texture to the search:
// erased, they leave at most the picture's darkest parts, which a page model may
// read as a few lines of junk text or drop, the more so where the picture spans
// columns and the white it left splits the page. Each zone the texture search
// found to be a picture's tone is rated once more after the page's reading: as a
// picture of its own, over the objects left inside it (the picture stage's one-
// picture rating: its size and the text likeness of its lines). A zone that holds
// good text lines is a tint behind text and stays text. The light pictures of the
// page's grey image (a pencil sketch, a light flat panel), which the black-and-white
// image lost, are rated alike.
#pragma once

#include <functional>
#include <vector>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "OxObj/Array.h"
#include "Page/Results/FoundBlock.h"

class CPictureDocumentModelObject;
class CPictureObjectExtractor;

// Whether marks (the boxes of an image's pieces of ink) are lines of letters
// of a common size: at least three marks (letters, or letters run together)
// within a factor of two of their median height and no wider than a long
// word, twelve times it (specks of a pixel or two not counted) make three quarters of the ink's
// boxed area, and three quarters of them stand three or more side by side on
// a line. A signature or a drawing is one long stroke or a few; a
// photograph's masses vary in size.
bool HoldsTextLines(const std::vector<CRectangularArea>& marks);

class CPictureTones {
public:
    explicit CPictureTones(CExtractedImageObjects& objects);

    // The picture blocks (extraction coordinates) of the tone zones that no found
    // picture of blocks covers and that rate as pictures.
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>> LostPictures(const OxObj::CArray<const CFoundBlock*>& blocks) const;
    // The picture blocks (extraction coordinates) of the light pictures (zones in
    // extraction coordinates) that no found picture of blocks or of taken covers
    // half of and that rate as light pictures; each takes in the pictures it meets.
    // The pale photographs (zones alike) that a found picture meets are left
    // to it: its growth over its photograph finds the photograph's edges.
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
    LostLightPictures(const std::vector<CRectangularArea>& zones, const OxObj::CArray<const CFoundBlock*>& blocks,
                      const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken,
                      const std::vector<CRectangularArea>& photographs = {}) const;
    // The picture blocks (extraction coordinates) of the large masses of ink
    // that the page's reading left as noise, or (withUnreadMasses) in no block
    // and apart from every picture: a photograph
    // thresholded or dithered on a black-and-white scan is one dark mass, or a
    // few, which no model reads as text and which a model of the page may drop
    // whole (a solid mark alone at the head of a page of text too); one
    // thresholded all but black is a dark zone that the inverted-zone search
    // erased (one holding light text, or words the reading read, is no such
    // mass, and such a zone rates as its erased tone does). Each
    // mass half an inch each way that no found picture of blocks or of taken
    // covers half of, that no text or table read there covers half of, that
    // keeps a tenth of an inch off the edges of page (the analysed part of
    // the page, extraction coordinates), and that rates as a picture over
    // the objects inside it.
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
    LostInkPictures(const OxObj::CArray<const CFoundBlock*>& blocks,
                    const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken, const CRectangularArea& page,
                    bool withUnreadMasses) const;
    // The picture blocks (extraction coordinates) of the page's own raster
    // images (a born-digital page's logo, photograph or signature) that no
    // found picture of blocks or of taken meets, that hold ink and
    // whose ink is not lines of letters (see HoldsTextLines): the reading may
    // have taken a signature's loops for a word, which the settling of the
    // pictures then drops. An image of printed text is left to the reading.
    OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>
    LostOwnRasters(const OxObj::CArray<const CFoundBlock*>& blocks,
                   const OxObj::CArray<OxObj::CPtr<CFoundPictureBlock>>& taken) const;
    // Whether the zone is large enough for a picture and rates as one.
    bool RatesAsPicture(const CRectangularArea& zone) const;
    // The same for a zone whose ink the texture search left as it was.
    bool RatesAsInkPicture(const CRectangularArea& zone) const;
    // Whether the light picture's zone is large enough for a picture and holds
    // little good text: its evidence as a picture is its grey, which the
    // black-and-white image lost; what is left there is its darkest marks and
    // its labels.
    bool RatesAsLightPicture(const CRectangularArea& zone) const;

private:
    // What judge says of the picture extracted over the zone (null when none
    // is), false for a zone too small to be a picture; toneErased: the zone's
    // tone was erased by the texture search.
    bool JudgesExtracted(
            const CRectangularArea& zone, bool toneErased,
            const std::function<bool(CPictureObjectExtractor&, const CPictureDocumentModelObject*)>& judge) const;

    CExtractedImageObjects& objects;
};
