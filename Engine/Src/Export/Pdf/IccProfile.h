// The colour profile of archive PDF files' output intent: an ICC version 2
// RGB display profile with the sRGB primaries (adapted to D50) and a tone
// curve of gamma 2.2, built in memory.
#pragma once

#include <string>

namespace Engine::Export {

class CIccProfile {
public:
    // The profile's bytes.
    static std::string RgbDisplayProfile();
};

} // namespace Engine::Export
