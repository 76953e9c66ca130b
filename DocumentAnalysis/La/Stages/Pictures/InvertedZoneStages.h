#pragma once

// The inverted-zone stages of the image-objects extraction: the zones and white
// words found from the page's white components, and the image with the zones
// whited out before the page's black components are extracted.

// Connects the inverted-zone and inverted-zone filter stages of the image-objects
// extractor. The extractor's option 6 and its CJK option are the word-building
// options of the zone extraction; with its vertical option the turned white words
// are built too.
void ConnectInvertedZoneStages();
