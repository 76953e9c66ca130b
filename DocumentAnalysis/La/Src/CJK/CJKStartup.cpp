/*
 * Builds letters for the word builder in one or two passes over the same object list;
 * RegisterCJKStages installs this routine together with the CJK object classifiers.
 */
#include "Src/CJK/CJKStartup.h"

#include "Export/RationalFunctions.h"
#include "Src/CJK/CJKLetterBuilder.h"
#include "Src/CJK/CJKSimpleImageObjectClassifier.h"
#include "Src/Lines/LetterBuilder.h"
#include "Src/Separators/WordBuilder.h"

void BuildWordLetters(int resolution, CImageObjectList& list, bool largerLetters, bool cjkLetterPass) {
    CLetterBuilder letters(resolution, list);
    // Both settings must be changed before Build: the gap doubles and the size falls to nine
    // tenths, so 1 becomes 9/10.
    if (largerLetters) {
        letters.SetLetterGap(RationalTimesInt(letters.LetterGap(), 2));
        letters.SetLetterSize(RationalProduct(letters.LetterSize(), OxObj::rational(9, 10)));
    }
    letters.Build();
    if (cjkLetterPass) {
        CCJKLetterBuilder cjkLetters(resolution, list);
        cjkLetters.Build();
    }
}

void RegisterCJKStages() {
    RegisterCJKImageObjectClassifiers();
    CWordBuilder::RegisterLetterBuilder(BuildWordLetters);
}
