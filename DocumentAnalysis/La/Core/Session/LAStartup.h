// The process-wide objects the library builds at load and never changes:
// its error objects, language ids and language-id sets.
#pragma once

#include "Core/Types/LanguageIdSet.h"
#include "OxObj/Messages.h"

// A given table area that becomes empty at the working scale.
const OxObj::CError& ErrTableTooSmall();
// No table structure found in the given area.
const OxObj::CError& ErrCantAnalyzeTable();
// A group check-mark block whose parameters report themselves invalid.
const OxObj::CError& ErrNotValidGroupCheckmarkBlockParams();
// An operation whose analysis stage this library does not hold (%0 the stage).
const OxObj::CError& ErrStageNotAvailable();

// "@ChinesePRC @Japanese @Korean".
const CLanguageIdSet& GetCJKLanguages();
// "@Hebrew @Arabic".
const CLanguageIdSet& GetRightToLeftLanguages();
// "@Thai @Vietnamese": the scripts whose diacritics stand on lines of their own.
const CLanguageIdSet& GetStackedDiacriticLanguages();
unsigned short GetThaiLanguageId();
unsigned short GetJapaneseLanguageId();

// Builds every object above (the module calls it from its start-up).
void BuildLAStartupObjects();
