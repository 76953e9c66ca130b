// Whether a dark zone of the black-and-white image is a photograph. A photograph
// darker than the cut of the binarisation (a grey moonscape, a night scene) turns
// into one solid black area there: the inverted-zone search takes it for a dark
// ground and erases it, and with no light text on it nothing of it is left for the
// picture search. On the page's grey or colour image the same area shows a
// photograph's tone: smooth in small squares (its grain and its JPEG noise stay a
// few levels), yet varying from square to square with the shapes it shows. A black
// bar or a flat dark box is one even tone; a box of light text on a dark ground is
// varied too, but its text lines keep it from rating as a picture.
#pragma once

#include "Export/RectangularArea.h"
#include "Host/Image.h"

// tones: the page's grey or colour image (null when the page has none); page: the
// rectangle of the image the zone's coordinates belong to, at resolution pixels an
// inch, covering the same page as tones.
bool IsDarkPhotograph(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& zone, int resolution);

// The side (in pixels at resolution) of the squares the tones are measured in.
int ToneCellSide(int resolution);

// Whether the rectangle of the page, white in the black-and-white image, shows a
// picture's tones on the grey or colour image: a light band across a photograph (mist,
// a bright sky) keeps the shapes of the photograph in a few levels of grey, while the
// paper between two pictures is one even tone. False without a tone image.
bool ShowsPictureTone(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area, int resolution);

// Whether the rectangle reads as paper on the grey or colour image: its squares are
// measured and keep to one even tone. False without a tone image or when the rectangle
// is too small to hold a square.
bool ShowsPaperTone(Image::IImage* tones, const CRectangularArea& page, const CRectangularArea& area, int resolution);
