// The maker's web pages and news service: addresses built from a fixed base
// and query fields that tell the product, its version and the user's
// language, region and system; and the opening of web addresses.
#pragma once

#include "OxObj/UnicodeString.h"

// The pages a link may ask for.
enum TInternetLinkKind { ILK_Feedback = 1, ILK_Home = 2, ILK_Support = 3 };

// "Feedback", "ZentuHome" or "Support"; another kind is an internal error
// and gives an empty name.
OxObj::CUnicodeString GetLinkTargetName(int kind);
const OxObj::CUnicodeString& GetProgramVersion();

// One field added to an address: after "?" when it has none, right after a
// final "?", otherwise joined with one "&".
OxObj::CUnicodeString AddQueryField(const OxObj::CUnicodeString& address, const OxObj::CUnicodeString& pair);
// The base with the fields Product, Version, Language, Region, Platform and,
// when not empty, Target.
OxObj::CUnicodeString BuildLinkQuery(const OxObj::CUnicodeString& base, const OxObj::CUnicodeString& target);
OxObj::CUnicodeString BuildInternetLink(int kind);
// The news-service address with the last ids known.
OxObj::CUnicodeString BuildNewsAddress(int lastMessageId, int lastDeletedId);

// Whether the text is an absolute http or https address with a host, as a
// URL parser reads it (no blanks, no control characters, no user part).
bool IsWebAddress(const OxObj::CUnicodeString& address);
// Opens a web address in the user's browser through an argument vector. An
// empty address is an internal error; one that is no web address raises the
// check error of a missing association and starts nothing.
void OpenWebAddress(const OxObj::CUnicodeString& address);
void OpenInternetLink(int kind);
