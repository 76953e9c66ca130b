// The names the main program registers or looks up by name: its clipboard
// formats, registered messages, classes, the automatic-language entry and the
// mail library.
#pragma once

#include "Win/Types.h"

extern const WCHAR* const ClipboardFormatFileContents;
extern const WCHAR* const ClipboardFormatFileGroupDescriptor;
extern const WCHAR* const ClipboardFormatFileGroupDescriptorW;
// The numbers of the three clipboard formats, registered once at start-up.
extern const UINT FileContentsFormat;
extern const UINT FileGroupDescriptorFormat;
extern const UINT FileGroupDescriptorWFormat;
// Posted by the news banner's callback when the banner's content changes.
extern const WCHAR* const BannerChangedMessageName;
// Posted by the downloader to its owner: 1 finished, 0 failed.
extern const WCHAR* const DownloadFinishedMessageName;
extern const WCHAR* const TaskProcessorClassName;
extern const WCHAR* const EngineClassName;
// The automatic-language entry of the recognition-language lists.
extern const WCHAR* const AutomaticLanguageId;
extern const WCHAR* const LanguageListSeparator;
extern const WCHAR* const SystemVersionFormat;
extern const WCHAR* const MapiLibraryName;
