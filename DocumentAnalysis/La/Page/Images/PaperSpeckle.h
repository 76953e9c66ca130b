#pragma once

// The speckle of a dithered black-and-white page. A page dithered from grey
// (error diffusion) carries its paper's faint tone as lone black dots strewn
// over the whole page, between the words and the lines as well, and a pale
// photograph as the same dots packed close. The dots of the paper join the
// letters' objects into lines and blocks that read as no text, and the whole
// page turns into a picture. Read by their density, the dots of the paper are
// no ink: they are cleared where they lie sparse, and kept where they lie as
// dense as a picture's tone.

#include "Core/RunLength/RLEImageBody.h"
#include "OxObj/Object.h"

// The image without the lone dots of a dithered page's paper: a black pixel
// with no black pixel beside it (of the eight round it) is cleared where such
// dots cover under 1/20 of the square round it (a tenth of an inch wide);
// the dots of a photograph's tone, packed closer, stay. A page whose lone
// dots lie in under half of its squares of a fifth of an inch (two or more a
// square) is no dithered page and comes back as it was, as does an empty
// reference.
OxObj::CPtr<CRLEImageBody> WithoutPaperSpeckle(const OxObj::CPtr<CRLEImageBody>& image, int resolution);
