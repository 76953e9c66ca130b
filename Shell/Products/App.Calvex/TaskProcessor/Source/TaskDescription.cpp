/*
 * Builds the description of one conversion task and checks that its passwords, if it has any, pair
 * one to one with its files before RunTask indexes them.
 */
#include "TaskProcessor/Include/TaskProcessor.h"

#include "OxObj/Exception.h"

CTaskDescription::CTaskDescription(int formatCode, CExportSettings* exportSettings,
                                   const OxObj::CUnicodeString& outputPath, const OxObj::CDynamicBitSet& selectedPages)
    : SelectedPages(selectedPages), OutputPath(outputPath), ExportSettings(exportSettings), FormatCode(formatCode) {}

void CTaskDescription::CheckPasswords() const {
    if (!Passwords.IsEmpty() && Passwords.Size() != Files.Size()) {
        OX_INTERNAL_ERROR_AT("TaskProcessor", __LINE__);
    }
}
