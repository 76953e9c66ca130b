#pragma once
// Handing an analysed page to the recogniser bridge under its request's
// parameters.
#include "Frame/Analysis/DocumentAnalyzerRequest.h"
#include "Stages/Recognition/TextRecognizer.h"

// Adds the text and table blocks of the pair's result to the recogniser while
// the running session's parameters are those of the request's processing
// parameters, then puts the session's parameters back. No running session, or
// a pair without its request or result, is an internal error.
void RecognizeWithRequestParameters(CTextRecognizer& recognizer, const CRequestAndResult& pair);
