/*
 * Wires the CJK classifiers and the letter pass into their users: RegisterCJKStages hands
 * BuildWordLetters to the word builder as its callback.
 */
#include "Stages/CJK/CJKStartup.h"

#include "Export/RationalFunctions.h"
#include "Stages/CJK/CJKLetterBuilder.h"
#include "Stages/CJK/CJKSimpleImageObjectClassifier.h"
#include "Stages/Lines/LetterBuilder.h"
#include "Stages/Separators/WordBuilder.h"

void BuildWordLetters(int resolution, CImageObjectList& list, bool largerLetters, bool cjkLetterPass) {
    CLetterBuilder letters(resolution, list);
    // Both settings go in before Build: a gap of 12 becomes 24 and a size of 40 becomes 36.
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
