// installed_copy_fuzz.cpp -- libFuzzer target for the text work of
// installed-copy detection: an "UninstallString" value and an installed log.
// The same value also goes through the stale-entry match of uninstall mode.
//
// The first input byte gives the length of the registry value (at most 255
// bytes, as it is read); the rest, cut to the 32,000 bytes of the text
// buffer, is the log text.  Every output buffer is allocated at exactly its
// size, so AddressSanitizer catches a write one byte past it.  What the
// parser returns must also hold up: a path taken from the value is the
// value's tail, a record's value is a line of the log behind "F=" and holds
// no CR or LF, and every path built fits its buffer and ends where it says.
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "package/core_types.h"
#include "uninstall/installed_copy.h"
#include "uninstall/stale_entry.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        abort();
}

// A NUL-terminated copy of bytes, stopping at an inner NUL as a C reader would.
std::vector<char> Text(const uint8_t *data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    return text;
}

void CheckUninstallString(const char *value)
{
    for (size_t size : { (size_t)UNINSTALL_STRING_SIZE, (size_t)16, (size_t)1 }) {
        std::vector<char> path(size);
        int form = ParseUninstallString(value, path.data(), size);
        Check(std::memchr(path.data(), 0, size) != nullptr);
        if (form == UninstallStringUnusable) {
            Check(path[0] == 0);
            continue;
        }
        size_t n = std::strlen(path.data());
        Check(n > 0 && n <= std::strlen(value));
        Check(std::strcmp(value + std::strlen(value) - n, path.data()) == 0);
        Check((form == UninstallStringOlder) == (std::strchr(value, '/') == nullptr));
    }
}

// The stale-entry match: against the value's own log part (so matches are
// found) and a fixed one.  The program part fits its buffer, is a piece of
// the value, and a match means the value ends with the log path.
void CheckStaleMatch(const char *value)
{
    const char *sw = std::strstr(value, " /U:");
    std::string log = sw != nullptr ? sw + 4 : "C:\\P\\Unsu.su";
    for (size_t size : { (size_t)256, (size_t)8, (size_t)1 }) {
        std::vector<char> program(size);
        int r = CommandNamesLog(value, "C:\\WINDOWS\\Unsu.exe", log.c_str(), program.data(), size);
        Check(std::memchr(program.data(), 0, size) != nullptr);
        Check(r >= 0 && r <= 2);
        if (r == 0)
            continue;
        size_t n = std::strlen(program.data());
        Check(n > 0 && std::strstr(value, program.data()) != nullptr);
        size_t total = std::strlen(value);
        Check(total > log.size() && strcasecmp(value + total - log.size(), log.c_str()) == 0);
    }
}

void CheckLog(const char *text, const char *upgradeName)
{
    std::vector<char> value(512);
    // The record naming the upgrade file: a whole F record line whose value
    // ends in a backslash and the name, in any case.
    if (FileRecordNaming(text, upgradeName, value.data(), value.size())) {
        std::string named = value.data(), name = upgradeName;
        Check(named.size() > name.size() && named[named.size() - name.size() - 1] == '\\');
        for (size_t i = 0; i < name.size(); i++)
            Check(toupper((unsigned char)named[named.size() - name.size() + i]) == toupper((unsigned char)name[i]));
        std::string tail = named + "\r\n";
        bool seen = false;
        for (const char *at = std::strstr(text, tail.c_str()); at != nullptr && !seen;
             at = std::strstr(at + 1, tail.c_str()))
            seen = at - text >= 3 && at[-3] == '\n' && at[-2] == 'F';
        Check(seen);
    } else {
        Check(value[0] == 0);
    }
    if (!FirstFileRecord(text, value.data(), value.size())) {
        Check(value[0] == 0);
        return;
    }
    // Somewhere a line reads "F", one character, the value, CR LF.
    std::string tail = std::string(value.data()) + "\r\n";
    bool seen = false;
    for (const char *at = std::strstr(text, tail.c_str()); at != nullptr && !seen;
         at = std::strstr(at + 1, tail.c_str()))
        seen = at - text >= 3 && at[-3] == '\n' && at[-2] == 'F';
    Check(seen);
    Check(std::strpbrk(value.data(), "\r\n") == nullptr);

    std::vector<char> path(UPGRADE_PATH_SIZE);
    if (!BuildUpgradeFilePath(value.data(), upgradeName, path.data(), path.size()))
        return;
    size_t n = std::strlen(path.data());
    Check(n < path.size() && std::strcmp(path.data() + n - std::strlen(upgradeName), upgradeName) == 0);

    std::vector<char> folder(INSTALLED_FOLDER_SIZE);
    if (!UpgradeFileFolder(path.data(), folder.data(), folder.size()))
        return;
    size_t f = std::strlen(folder.data());
    Check(f > 0 && folder[f - 1] == '\\' && std::strncmp(folder.data(), path.data(), f) == 0);
    std::vector<char> lock(INSTALLED_FOLDER_SIZE + 128);
    if (BuildLockCheckPath(folder.data(), upgradeName, lock.data(), lock.size()))
        Check(std::strncmp(lock.data(), folder.data(), f) == 0);
    FolderFitsTarget(folder.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    size_t valueLength = data[0] < size - 1 ? data[0] : size - 1;
    std::vector<char> value = Text(data + 1, valueLength);
    CheckUninstallString(value.data());
    CheckStaleMatch(value.data());

    size_t rest = size - 1 - valueLength;
    if (rest > SCRIPT_BUFFER_SIZE)
        rest = SCRIPT_BUFFER_SIZE;
    std::vector<char> text = Text(data + 1 + valueLength, rest);
    // The value's tail doubles as the upgrade file name: names with and
    // without backslashes, empty ones and long ones.
    const char *name = value.data() + (std::strlen(value.data()) > 127 ? std::strlen(value.data()) - 127 : 0);
    CheckLog(text.data(), name);
    CheckLog(text.data(), "Acme.exe");
    return 0;
}
