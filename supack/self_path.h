/* self_path.h -- where the running supack program lies. */
#ifndef SUPACK_SELF_PATH_H
#define SUPACK_SELF_PATH_H

#include <string>

/* The full path of the running program, or "" when the system cannot say. */
std::string SelfProgramPath();

#endif
