// The library's engineering switches in the registry section
// "DocumentAnalysis" of the user part. Each is read at most once per process
// and then answered from memory under one process-wide lock; the library
// never writes them. Only five have an effect; the others are declared so
// that their values are accepted.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

// The section every setting of the library lives in.
const OxObj::CUnicodeString& GetDocumentAnalysisSection();

enum TLASettingKind {
    LSK_Boolean = 0,
    LSK_Integer = 1,
    LSK_Text = 2,
    LSK_ThreeState = 3 // 0 "Default", 1 "True", 2 "False"
};

// Values of a three-state setting.
enum TThreeState { TS_Default = 0, TS_True = 1, TS_False = 2 };

// The five settings that change the analysis. Each reads its setting from a
// fixed slot: one cached read under the settings lock, for hot paths.
bool IsProhibitUsingAuxInfoOn();
bool IsForceMergeDiacriticsWithLineOn();
bool IsUseNegativeInfoWhenDetectOrientationOn();
bool IsSplitTablesByCellsForRecognitionOn();
bool IsAlwaysDetectInversionOn();

// The cached value of a declared boolean, integer or three-state setting,
// found by a binary search of the keys; an undeclared key or a text setting
// is an internal error and gives 0.
int GetDocumentAnalysisSetting(const WCHAR* key);
// The cached value of a declared text setting.
OxObj::CUnicodeString GetDocumentAnalysisTextSetting(const WCHAR* key);
// The kind of a declared key; false when the key is not declared.
bool GetDocumentAnalysisSettingKind(const WCHAR* key, TLASettingKind& kind);

// Constructs every declared setting, in table order (module start-up).
void BuildLASettings();
