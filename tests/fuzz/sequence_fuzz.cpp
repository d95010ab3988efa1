// sequence_fuzz.cpp -- libFuzzer target for the installation sequence's
// readers of script texts: item path specs (ExpandItemPath, the file and
// folder split, the directory levels, the temporary's name, the destination
// rule) and the option texts ("NeededSpace", the registry and driver
// switches, the key-name rule).
//
// The input is cut at NUL bytes into a spec, a target folder and an option
// text; a first byte picks the output buffer's size, so the cut-to-fit
// paths run too.  Each result is checked against a plain std::string model,
// and every output must stay inside its buffer and end in a NUL (the build
// adds AddressSanitizer and UBSan; the buffers are heap blocks of their
// exact size, so one byte past the end is caught).
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sequence.h"
#include "package/name_rules.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        abort();
}

std::string ModelExpand(const std::string &spec, const InstallFolders &f)
{
    std::string base;
    char letter = spec.empty() ? 0 : spec[0];
    if (letter >= 'a' && letter <= 'z')
        letter = (char)(letter - 'a' + 'A');
    switch (letter) {
    case 'C': case 'Q': case 'S': base = f.systemFolder; break;
    case 'P': base = f.programsFolder; break;
    case 'T': base = f.targetFolder; break;
    case 'W': base = f.windowsFolder; break;
    default: break;
    }
    std::string rest = spec.size() >= 2 ? spec.substr(2) : std::string();
    if (!rest.empty() && rest[0] == '\\' && !(base.empty() && rest.compare(0, 2, "\\\\") == 0 &&
                                               std::string("CcQqSsPpTtWw").find(spec[0]) == std::string::npos))
        rest.erase(0, 1);
    return base + rest;
}

// Where the directory levels of a path begin: after "\\server\share\" of
// a UNC path, else after the first three characters.
size_t ModelLevelStart(const std::string &path)
{
    if (path.compare(0, 2, "\\\\") != 0)
        return 3;
    size_t share = path.find('\\', 2);
    size_t end = share == std::string::npos ? std::string::npos : path.find('\\', share + 1);
    return end == std::string::npos ? path.size() : std::max<size_t>(end + 1, 3);
}

// A destination the rule passes: its expansion is a full path, and no
// part between backslashes is a device name or holds a reserved character.
void CheckSoundDestination(const std::string &spec, const std::string &expanded, int targetFolderEmpty)
{
    Check(spec.size() > 2 && spec.find('\n', 2) == std::string::npos);
    char base = KindBaseFolder(spec[0]);
    Check(base != 0 || spec[0] == 'F' || spec[0] == 'f');
    Check(!(base == 'T' && targetFolderEmpty));
    Check(expanded.back() != '\\' && expanded.back() != '/');
    size_t at;
    if (expanded.size() >= 3 && isalpha((unsigned char)expanded[0]) && expanded[1] == ':' && expanded[2] == '\\')
        at = 3;
    else
        at = expanded.compare(0, 2, "\\\\") == 0 && ModelLevelStart(expanded) < expanded.size() ? 2 : 0;
    Check(at != 0);
    for (;;) {
        size_t end = expanded.find('\\', at);
        std::string part = expanded.substr(at, end == std::string::npos ? std::string::npos : end - at);
        Check(part.find_first_of("<>:\"/|?*") == std::string::npos);
        std::string upper = part.substr(0, part.find('.'));
        while (!upper.empty() && upper.back() == ' ')
            upper.pop_back();
        for (char &c : upper)
            c = (char)toupper((unsigned char)c);
        Check(upper != "NUL" && upper != "CON" && upper != "COM1" && upper != "LPT9");
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t inputSize)
{
    if (inputSize < 1)
        return 0;
    size_t outSize = input[0] % 2 ? input[0] / 2 : INSTALL_PATH_SIZE;   // 0..127, or the real size
    std::vector<std::string> parts(3);
    size_t which = 0;
    for (size_t i = 1; i < inputSize && which < parts.size(); i++) {
        if (input[i] == 0)
            which++;
        else
            parts[which].push_back((char)input[i]);
    }
    const std::string &spec = parts[0], &target = parts[1], &option = parts[2];
    InstallFolders folders = { "C:\\WINDOWS\\SYSTEM\\", "C:\\Menu\\", target.c_str(), "C:\\WINDOWS\\" };

    std::unique_ptr<char[]> out(new char[outSize ? outSize : 1]);
    int fitted = ExpandItemPath(out.get(), outSize, spec.c_str(), &folders);
    std::string want = ModelExpand(spec, folders);
    if (outSize == 0) {
        Check(fitted == 0);
    } else if (want.size() < outSize) {
        Check(fitted == 1 && want == out.get());
    } else {
        Check(fitted == 0 && out[0] == 0);
    }

    const std::string &path = fitted ? std::string(out.get()) : spec;
    std::unique_ptr<char[]> name(new char[outSize ? outSize : 1]), folder(new char[outSize ? outSize : 1]);
    if (outSize > 0) {
        int whole = SplitItemPath(path.c_str(), name.get(), outSize, folder.get(), outSize);
        size_t slash = path.rfind('\\');
        std::string wantFolder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        std::string wantName = slash == std::string::npos ? path : path.substr(slash + 1);
        Check(std::strlen(name.get()) < outSize && std::strlen(folder.get()) < outSize);
        Check(wantName.compare(0, std::strlen(name.get()), name.get()) == 0);
        Check(wantFolder.compare(0, std::strlen(folder.get()), folder.get()) == 0);
        Check(whole == (wantName.size() < outSize && wantFolder.size() < outSize));
    }

    // The destination rule: reads only the spec, names a part inside it, and
    // passes only full paths of names Windows takes.
    size_t partAt = 0, partLength = 0;
    int targetFolderEmpty = (int)(input[0] >> 7);
    int destination = CheckItemDestination(spec.c_str(), targetFolderEmpty, &partAt, &partLength);
    Check(destination >= DestinationSound && destination <= DestinationBadName);
    if (destination == DestinationBadName)
        Check(partAt >= 2 && partAt + partLength <= spec.size() &&
              CheckNamePart(spec.c_str() + partAt, partLength) != NameSound);
    if (destination == DestinationSound) {
        InstallFolders fixed = { "C:\\WINDOWS\\SYSTEM\\", "C:\\Menu\\", "C:\\Acme\\", "C:\\WINDOWS\\" };
        std::string expanded = ModelExpand(spec, fixed);
        CheckSoundDestination(spec, expanded, targetFolderEmpty);
    }

    // Levels: increasing, each at a backslash past the drive root or the UNC
    // share, every such backslash visited.
    size_t visited = 0;
    size_t last = 0;
    for (size_t end = NextDirectoryLevel(path.c_str(), 3); end != 0;
         end = NextDirectoryLevel(path.c_str(), end + 1)) {
        Check(end >= ModelLevelStart(path) && end < path.size() && path[end] == '\\' && end > last);
        last = end;
        visited++;
    }
    size_t backslashes = 0;
    for (size_t i = ModelLevelStart(path); i < path.size(); i++)
        backslashes += path[i] == '\\';
    Check(visited == backslashes);

    if (outSize > 0) {
        int made = TemporaryPathOf(path.c_str(), out.get(), outSize);
        Check(made == (!path.empty() && path.size() < outSize));
        Check(std::strlen(out.get()) < outSize);
        if (made)
            Check(path.substr(0, path.size() - 1) + "$" == out.get());
    }

    // A number of up to 19 digits reads as itself, whatever follows it;
    // a text with no digit reads as 0.
    uint64_t needed = ReadNeededSpace(option.c_str());
    size_t digits = 0;
    while (digits < option.size() && option[digits] >= '0' && option[digits] <= '9')
        digits++;
    if (digits > 0 && digits <= 19)
        Check(needed == std::stoull(option.substr(0, digits)));
    if (option.find_first_of("0123456789") == std::string::npos)
        Check(needed == 0);
    Check(RegistryOptionOn(option.c_str()) == (!option.empty() && option[0] != '<'));
    Check(!DriverOptionOn(option.c_str()) || RegistryOptionOn(option.c_str()));
    int key = CheckKeyName(option.c_str());
    bool parentNamed = option.empty() || option.front() == '\\' || option.back() == '\\' ||
                       option.find("\\\\") != std::string::npos;
    Check((key == KeyNameSound) == !parentNamed);
    return 0;
}
