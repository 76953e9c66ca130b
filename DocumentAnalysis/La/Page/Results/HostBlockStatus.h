// The status the library gives a host layout block it has filled in.
#pragma once

// Status of ILABlock: 0 not processed, 1 partly, 2 done.
inline constexpr int HostBlockStatusDone = 2;
