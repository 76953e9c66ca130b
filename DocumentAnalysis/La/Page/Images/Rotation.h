#pragma once

// The rotation code of the page-image transformation for a detected
// orientation: 0 -> 0, 1 -> 2, 2 -> 1, 3 -> 3; another value is an internal
// error ("Rotation") and gives 0.
int RotationCodeFromOrientation(int orientation);
