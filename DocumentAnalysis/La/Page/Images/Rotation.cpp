/*
 * Swaps orientations 1 and 2 and keeps 0 and 3, so the two numberings are not interchangeable.
 */
#include "Page/Images/Rotation.h"

#include "OxObj/Exception.h"

int RotationCodeFromOrientation(int orientation) {
    switch (orientation) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        OX_INTERNAL_ERROR_AT("Rotation", 39);
        return 0;
    }
}
