/* self_path_w32.cpp -- the running program's path on Windows. */
#include "supack/self_path.h"

#include <windows.h>

std::string SelfProgramPath()
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return "";
    return std::string(path, n);
}
