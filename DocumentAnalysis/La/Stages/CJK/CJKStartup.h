#pragma once

// The start-up registrations of the CJK text stages: the two CJK classifiers of
// simple image objects, and the letter pass of the separators' word builder (the
// letter builder, then on CJK pages the CJK letter builder). Called once by the
// module's start-up, before any analysis.

#include "Core/Objects/ImageObject.h"

void RegisterCJKStages();

// The word builder's letter pass over a list of simple objects: the letter builder
// (with the larger-letters option its gap doubled and its letter size cut to 9/10),
// then the CJK letter builder when cjkLetterPass is set.
void BuildWordLetters(int resolution, CImageObjectList& list, bool largerLetters, bool cjkLetterPass);
