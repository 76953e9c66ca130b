// Language tests over the recognition languages of a page's text-block
// parameters. Null parameters or an empty language list answer false; the
// languages are tested in list order.
#pragma once

#include "Host/Params.h"
#include "Core/Types/LanguageIdSet.h"

bool HasLanguageFromSet(IRecognizerParams* params, const CLanguageIdSet& set);
// Chinese (PRC), Japanese or Korean.
bool HasCJKLanguage(IRecognizerParams* params);
// Hebrew or Arabic.
bool HasRightToLeftLanguage(IRecognizerParams* params);
bool HasThaiOrJapaneseLanguage(IRecognizerParams* params);
