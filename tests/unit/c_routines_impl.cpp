// c_routines_impl.cpp -- setup.exe's own C routines under other names, so
// that a native test can run them beside the C library's.
//
// <string.h> comes first under its real names; its include guard then
// keeps the routines' own #include from declaring the renamed ones again.
#include <string.h>

#define memcpy   cr_memcpy
#define memmove  cr_memmove
#define memset   cr_memset
#define memcmp   cr_memcmp
#define memchr   cr_memchr
#define strlen   cr_strlen
#define strnlen  cr_strnlen
#define strcmp   cr_strcmp
#define strncmp  cr_strncmp
#define strchr   cr_strchr
#define strrchr  cr_strrchr
#define strcspn  cr_strcspn
#define strstr   cr_strstr
#include "startup/c_routines_w32.cpp"
