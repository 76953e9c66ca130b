// The program's registered window messages. Every source file that includes
// this header registers them for itself; a name gives the same number in
// every file.
#pragma once

#include "Base/Application/RegisteredNames.h"
#include "Tesk/WinUser.h"

// Posted (no parameters) by the news banner's callback to its window when
// the banner's content changes.
static const UINT BannerChangedMessage = RegisterWindowMessageW(BannerChangedMessageName);
// Posted by the downloader to its owner window: the first parameter is 1
// for a finished and 0 for a failed download.
static const UINT DownloadFinishedMessage = RegisterWindowMessageW(DownloadFinishedMessageName);
