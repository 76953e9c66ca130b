/*
 * Sets or clears one flag bit, leaving the others untouched.
 */
#include "Page/Interpretation/DocumentModelObject.h"

void CDocumentModelObject::SetLightOnDark(bool value) {
    flags = value ? (flags | DocumentModelLightOnDarkFlag) : (flags & ~DocumentModelLightOnDarkFlag);
}
