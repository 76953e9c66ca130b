/*
 * Stops with an internal error unless a session and both parts of the pair exist, then feeds the
 * result's blocks to the recogniser while a scope object holds the request's parameters in the
 * session.
 */
#include "Frame/Analysis/RequestRecognition.h"
#include "OxObj/Exception.h"
#include "Core/Session/LASession.h"

void RecognizeWithRequestParameters(CTextRecognizer& recognizer, const CRequestAndResult& pair) {
    CLASession* session = GetCurrentSession();
    if (session == nullptr || pair.Request.IsNull() || pair.Result.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    IPageProcessingParams* params = pair.Request->GetParams();
    // The scope is a named local so that it lasts through the call below; as a temporary it would
    // end first.
    CSessionParametersScope scope(*session, ReplaceSessionProcessingParameters(*session, params));
    recognizer.AddRequestBlocks(params != nullptr ? params->GetRecognizerParams() : nullptr, pair.Result.Get());
}
