// Progress callbacks between the host and the layout library.
#pragma once

#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

// Implemented by the host; an answer of false means stop.
class IAnalysisProgressCallback : public virtual OxObj::IObject {
public:
    virtual bool OnStep(int step, int stepCount) = 0; // slot 0
    virtual bool OnProgress(int percent) = 0;         // slot 1
    // slot 2: code 16 a caught exception, 17 converter, 0 no content.
    virtual void OnMessage(int code, const OxObj::CUnicodeString& text, int value) = 0;
};

// Implemented by the library for the text synthesizer; true means stop.
class ISynthesisProcessingCallback : public virtual OxObj::IObject {
public:
    virtual bool OnProgress(int percent) = 0;                                // slot 0
    virtual void OnMessage(int code, const OxObj::CUnicodeString& text) = 0; // slot 1
};
