/*
 * Sets or clears one flag bit and keeps the others.
 */
#include "Models/Objects/DocumentModelObject.h"

void CDocumentModelObject::SetLightOnDark(bool value) {
    flags = value ? (flags | DocumentModelLightOnDarkFlag) : (flags & ~DocumentModelLightOnDarkFlag);
}
