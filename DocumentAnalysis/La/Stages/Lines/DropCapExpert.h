#pragma once

// The drop-cap expert: how much a group of image objects looks like a drop capital,
// by the number of objects, the proportions of their rectangle and the density of
// their strokes, and, when asked, by reading the letter with the host's recogniser.
// Readings are costly: they are kept in the thread's drop-cap cache for one
// analysis pass (the frame enables the cache when a pass starts and clears it in the
// pass's clean-up).

#include "Host/Recognition.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

class CIndexedRLEImage;
class IRecognizerParams;

// What the expert reads of the page: the identity of the extracted objects, their
// resolution and the run-length images of the page and of the inverted page (either
// may be null; a reading then has nothing to read).
struct CDropCapPage {
    int objectsId = 0;
    int resolution = 0;
    const CIndexedRLEImage* image = nullptr;
    const CIndexedRLEImage* invertedImage = nullptr;
};

// One reading of a letter: the strings its code stands for and the confidence.
struct CLetterReading {
    OxObj::CArray<OxObj::CUnicodeString> strings;
    int confidence = 0;
};

// The recognition session the readings go to; the frame gives the analyzer's session.
using TDropCapSessionSource = OxObj::CPtr<IRecognizerSession> (*)();
void SetDropCapSessionSource(TDropCapSessionSource source);

class CDropCapExpert {
public:
    CDropCapExpert(const CDropCapPage& page, bool readLetters) : page(page), readLetters(readLetters) {}

    // One object as a drop capital: the minimum for a supplied text word.
    CQuality RateLetter(const CImageObject& object) const;
    // A group of objects: the minimum when a supplied text word is among them or no
    // other object is.
    CQuality RateDropCapCandidate(const OxObj::CArray<CImageObject*>& objects) const;

    // The shape rating: object count, proportions h / w, densities Mr / h and Mc / w
    // (Mr, Mc the sums of the objects' horizontal and vertical runs) and their balance.
    static CQuality RateSize(int count, const CRectangularArea& rect, int rowMeasure, int columnMeasure);
    // The rating of the readings of a letter (best first) against an alphabet.
    static CQuality RateVariants(const OxObj::CArray<CLetterReading>& readings, const OxObj::CUnicodeSet& alphabet);
    // A reading of the rectangle (inverted: of the inverted page) with the
    // parameters, from the cache when it holds one.
    CQuality RateHypothesis(const CRectangularArea& rect, bool inverted, IRecognizerParams* params) const;

private:
    CDropCapPage page;
    bool readLetters;

    CQuality RateCandidate(const OxObj::CArray<const CImageObject*>& objects) const;
    CQuality RateReading(const CRectangularArea& rect, bool hasDark, bool hasLight) const;
    void ReadLetter(Image::IImage* image, IRecognizerParams* params, OxObj::CArray<CLetterReading>& readings) const;
};

// The drop-cap cache of the analysis pass. Internal errors "DropCapExpert" 236 when
// enabling an enabled cache, 242 when clearing a disabled one.
void EnableDropCapCache();
void DisableAndClearDropCapCache();
