// A web page made safe to print without a network: a copy in which nothing
// is loaded from another computer, nor from a local file outside the page's
// own folder and the folders below it.
#pragma once

#include <string>

namespace Printer::Detail {

// Writes the copy of the page `source` (an absolute path) to `copy`. Every
// reference that loads something (pictures, style sheets, frames, objects,
// backgrounds, style url() and @import) stays only when it names a file in
// the page's folder or below, and is rewritten to that file's absolute file
// URL, so that the copy prints the same pictures from another folder; data
// URLs stay. Remote references stay only when `allowRemote` is set. Scripts,
// event handlers, <base> and refreshes are removed. False with `failure`
// set when the page cannot be read or the copy cannot be written.
bool WriteOfflineWebPage(const std::string& source, const std::string& copy, bool allowRemote, std::string& failure);

// The reference as the copy keeps it: empty when it is removed.
std::string OfflineReference(const std::string& reference, const std::string& pageFolder, bool allowRemote);

} // namespace Printer::Detail
