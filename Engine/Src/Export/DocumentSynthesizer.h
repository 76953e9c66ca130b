// The batch's synthesis stage (IBatch slot 34): for each page, the host's
// text synthesizer ("Synthesis.TextSynthezer") turns the recognised blocks of
// the page's layout into their text, under fresh "PageSynthesisParams". The
// exporters then build the document from the blocks.
#pragma once

#include "Engine/Callbacks.h"

namespace Engine::Export {

class CDocumentSynthesizer : public IDocumentSynthesizer, public OxObj::CObject {
public:
    // Returns 0, BR_Incomplete when the callback stopped the stage before the
    // last page. A missing host name is an internal error.
    DWORD Synthesize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                     IDocumentSynthesizerCallback* callback) override;
};

} // namespace Engine::Export
