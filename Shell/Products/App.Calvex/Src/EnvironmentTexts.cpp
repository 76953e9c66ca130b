// Services of the main program's environment.
#include "EnvironmentTexts.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"

bool IsFolderWritable(const OxObj::CUnicodeString& folder)
{
    try {
        OxObj::CUnicodeString path = folder;
        OxObj::FileSystem::NormalizePath(path);
        OxObj::CUnicodeString probe = OxObj::TempFile::NewInDir(path, OxObj::CUnicodeString());
        OxObj::TempFile::Delete(probe);
        return true;
    } catch (OxObj::CCheckException* exception) {
        exception->Delete();
        return false;
    } catch (OxObj::CFileException* exception) {
        // A folder that cannot take a file answers false, whatever the system's reason.
        exception->Delete();
        return false;
    }
}
