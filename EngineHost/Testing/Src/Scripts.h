// The scripts the scripted sessions read, shared between them and the
// functions of EngineHostTesting/ScriptedSessions.h.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "EngineHostTesting/ScriptedSessions.h"
#include "OxObj/Messages.h"

namespace EngineHost {

struct CScripts {
    std::mutex lock;
    std::optional<std::vector<CScriptedLine>> lines;
    std::optional<std::vector<CScriptedBarcode>> barcodes;
    std::optional<std::vector<CLetterVariant>> letters;
    std::optional<std::set<std::u16string>> dictionary;
    std::vector<int> textureCounts;

    static CScripts& Get();
};

// Raised by a scripted session that has no script.
extern const OxObj::CError ERR_HOST_NO_RECOGNIZER;

// The rectangle of character index of count spread evenly over rect.
OxObj::CRect CharacterRect(const OxObj::CRect& rect, int index, int count);

} // namespace EngineHost
