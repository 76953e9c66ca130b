// The scripted barcode reader (see EngineHostTesting/ScriptedSessions.h).
#pragma once

#include "Host/Sessions.h"

namespace EngineHost {

class CScriptedBarcodeSession : public Barcodes::IBarcodeRecognizerSession {
public:
    void Run(Barcodes::IBarcodeText** texts, int count, Barcodes::IBarcodeRecognizerCallback* callback) override;
};

} // namespace EngineHost
