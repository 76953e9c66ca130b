#pragma once

// The caption search of the pictures over the caption finder of the paragraph stages:
// the one the text columns hand to the picture extraction.

#include "Stages/Pictures/PictureObjectExtractor.h"

const CPictureCaptionSearch& CaptionFinderSearch();
