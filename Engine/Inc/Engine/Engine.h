// The engine layer Engine.so: batches of PDF pages, options, languages, the
// PDF reader and the smaller engine objects, registered with the base
// library's factory under the names below when the library is loaded.
#pragma once

#include <string>

#include "Engine/Batch.h"
#include "Engine/Callbacks.h"
#include "Engine/Languages.h"
#include "Engine/PdfReader.h"
#include "Engine/Support.h"

namespace Engine {

inline constexpr const WCHAR* UserSessionName = u"UserSession";
inline constexpr const WCHAR* BatchName = u"Engine:Batch";
inline constexpr const WCHAR* BatchOptionsLanguageName = u"Engine:BatchOptionsLanguage";
inline constexpr const WCHAR* BatchSupportName = u"Engine:BatchSupport";
inline constexpr const WCHAR* PdfReaderName = u"Image.PdfReader";
inline constexpr const WCHAR* UndoStackName = u"UndoStack";
inline constexpr const WCHAR* ShellLayoutSupportName = u"ShellLayoutSupport";
inline constexpr const WCHAR* DataObjectSupportName = u"DataObjectSupport";
inline constexpr const WCHAR* SendToSupportName = u"SendToSupport";
inline constexpr const WCHAR* InstallSupportName = u"InstallSupportClass";
// Registered by the engine host library; the engine adds its PDF format to
// the image services' format check.
inline constexpr const WCHAR* ImageServicesName = u"Image.ImageServices";
inline constexpr const WCHAR* ImageModificationName = u"Image.ImageModification";

// The resolution pages are rendered at.
inline constexpr int RenderResolution = 300;

// The folders the engine reads: the recognition data (default: every
// /usr/share/tesseract-ocr/*/tessdata) and the user's engine folder
// (default: $XDG_RUNTIME_DIR/calvex-engine, else a private folder the user's
// processes share, made in /tmp at a name another user cannot take first).
// Empty restores the default; for tests and installations.
void SetLanguageDataFolder(const std::string& folder);
void SetUserFolderRoot(const std::string& folder);
std::string GetUserFolderRoot();

} // namespace Engine
