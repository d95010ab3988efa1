/* self_path_posix.cpp -- the running program's path on Linux. */
#include "supack/self_path.h"

#include <filesystem>
#include <system_error>

std::string SelfProgramPath()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}
