/*
 * setup_options.cpp -- read the loading options from the SetupScript.
 *
 * Lookups go through LookupScriptKey, so escapes are expanded and a missing
 * key reads as "<Key>".  A switch that tests one letter ("Y"/"y", "N"/"n")
 * is never set by "<".
 */
#include "package/setup_options.h"

#include <string.h>

#include "package/items.h"
#include "package/name_rules.h"
#include "package/script.h"
#include "package/text.h"

uint32_t ProgramImageLength;
int FloppyCheck;
int UpgradeOn;
int UpgradeIfInstalled;
char UpgradeFileName[UPGRADE_NAME_SIZE];
char EditionLetter;
int UninstallerOn;
int RestartNeeded;
char BackColorText[BACK_COLOR_SIZE];
char DefaultTargetFolder[FOLDER_TEXT_SIZE];
char RegistryText[REGISTRY_TEXT_SIZE];
char RegistryXText[REGISTRY_TEXT_SIZE];
char RegistryYText[REGISTRY_TEXT_SIZE];
char RegistryNTSysText[REGISTRY_TEXT_SIZE];
char RegistryFsdText[REGISTRY_TEXT_SIZE];

#define OPTION_VALUE_SIZE 256   /* an option's value as looked up */

void ResetSetupOptions(void)
{
    ProgramImageLength = 0;
    FloppyCheck = 0;
    UpgradeOn = 0;
    UpgradeIfInstalled = 0;
    UpgradeFileName[0] = 0;
    EditionLetter = 0;
    UninstallerOn = 0;
    RestartNeeded = 0;
    BackColorText[0] = 0;
    DefaultTargetFolder[0] = 0;
    RegistryText[0] = 0;
    RegistryXText[0] = 0;
    RegistryYText[0] = 0;
    RegistryNTSysText[0] = 0;
    RegistryFsdText[0] = 0;
}

static int StartsWithLetter(const char *value, char letter)
{
    return value[0] == letter || value[0] == letter - 'A' + 'a';
}

static char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

void ReadPackageOptions(void)
{
    char value[OPTION_VALUE_SIZE];

    LookupScriptKey("TryOnFloppy", value, sizeof value);
    FloppyCheck = StartsWithLetter(value, 'Y');

    LookupScriptKey("Upgrade", value, sizeof value);
    UpgradeOn = StartsWithLetter(value, 'Y');
    /* "A name": the welcome page sets UpgradeOn when it finds the copy. */
    UpgradeIfInstalled = StartsWithLetter(value, 'A');
    UpgradeFileName[0] = 0;
    if ((UpgradeOn || UpgradeIfInstalled) && strlen(value) > 2)   /* "Y" alone has no third character */
        CopyText(UpgradeFileName, sizeof UpgradeFileName, value + 2);

    /* Only "R" and "Y" select an edition check, so upper-casing the first
     * character by ASCII gives the same letter as the system's CharUpperA
     * for every value that matters. */
    LookupScriptKey("InstallLumo", value, sizeof value);
    EditionLetter = UpperAscii(value[0]);

    LookupScriptKey("Uninstaller", value, sizeof value);
    UninstallerOn = !StartsWithLetter(value, 'N');
}

void ReadInstallOptions(int isNT, const char *programFilesFolder)
{
    char value[OPTION_VALUE_SIZE];

    LookupScriptKey(isNT ? "NeededRestartNT" : "NeededRestart95", value, sizeof value);
    RestartNeeded = StartsWithLetter(value, 'Y');

    LookupScriptKey("BackColor", BackColorText, sizeof BackColorText);

    DefaultTargetFolder[0] = 0;
    LookupScriptKey("DirTarget", value, sizeof value);
    if (value[0] != 0) {
        CopyText(DefaultTargetFolder, sizeof DefaultTargetFolder, programFilesFolder);
        AppendText(DefaultTargetFolder, sizeof DefaultTargetFolder, value);
    }

    LookupScriptKey("Registry", RegistryText, sizeof RegistryText);
    LookupScriptKey("RegistryX", RegistryXText, sizeof RegistryXText);
    LookupScriptKey("RegistryY", RegistryYText, sizeof RegistryYText);
    LookupScriptKey("RegistryNTSys", RegistryNTSysText, sizeof RegistryNTSysText);
    LookupScriptKey("RegistryFsd", RegistryFsdText, sizeof RegistryFsdText);
}

int IsDefaultValue(const char *value)
{
    static const char word[] = "DEFAULT";
    if (value[0] == '<')
        return 1;
    for (size_t i = 0; i < sizeof word; i++)   /* the NUL compares too */
        if (UpperAscii(value[i]) != word[i])
            return 0;
    return 1;
}

#define NUMBER_LIMIT 32767   /* larger magnitudes are held here */

/* Read an integer at *p as a C library's %d does: blanks, a sign, digits.
 * Returns 1 and moves *p past it, or 0 when there are no digits. */
static int ReadInteger(const char **p, int *number)
{
    const char *s = *p;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f')
        s++;
    int negative = 0;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return 0;
    long n = 0;
    while (*s >= '0' && *s <= '9') {
        n = n * 10 + (*s++ - '0');
        if (n > NUMBER_LIMIT)
            n = NUMBER_LIMIT;
    }
    *number = (int)(negative ? -n : n);
    *p = s;
    return 1;
}

int ReadDialogsFontHeight(const char *text, int *height)
{
    return ReadInteger(&text, height);
}

int ReadFileDateTime(const char *value, uint16_t *dosDate, uint16_t *dosTime)
{
    if (IsDefaultValue(value))
        return FileDateDefault;
    /* the separator behind each of the first five numbers; ' ' is any run
     * of blanks, or none, as in a scanf format */
    static const char separators[] = "// ::";
    int n[6];
    const char *p = value;
    for (int i = 0; i < 6; i++) {
        if (!ReadInteger(&p, &n[i]))
            return FileDateInvalid;
        if (i == 5)
            break;
        if (separators[i] == ' ') {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
                p++;
        } else if (*p++ != separators[i]) {
            return FileDateInvalid;
        }
    }
    int year = n[0], month = n[1], day = n[2], hour = n[3], minute = n[4], second = n[5];
    if (year < 1980 || year > 2100 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return FileDateInvalid;
    *dosDate = (uint16_t)((year - 1980) * 512 + month * 32 + day);
    *dosTime = (uint16_t)(hour * 2048 + minute * 32 + second / 2);
    return FileDateGiven;
}

int FloppyHandOverWanted(int floppyCheck, const char *packagePath, int shiftHeld)
{
    return floppyCheck && packagePath[0] != 'A' && packagePath[0] != 'a' && !shiftHeld;
}

int BuildFloppyPath(const char *packagePath, char *out, size_t size)
{
    const char *name = strrchr(packagePath, '\\');
    if (name == NULL || size == 0) {
        if (size > 0)
            out[0] = 0;
        return 0;
    }
    if (!CopyText(out, size, "A:") || !AppendText(out, size, name)) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

int ItemDestinationRule(void)
{
    return DefaultTargetFolder[0] == 0 && !UpgradeOn ? DestinationsNoTarget : DestinationsChecked;
}

int CheckOptionKeyNames(char *wrong, size_t size)
{
    const char *texts[KEY_OPTION_COUNT];
    int fault;
    texts[KeyOptionTitle] = Title;
    texts[KeyOptionRegistry] = RegistryText;
    texts[KeyOptionRegistryX] = RegistryXText;
    texts[KeyOptionRegistryY] = RegistryYText;
    texts[KeyOptionNTSys] = RegistryNTSysText;
    texts[KeyOptionFsd] = RegistryFsdText;
    int refused = FindRefusedKeyName(texts, &fault);
    if (refused < 0)
        return 1;
    CopyText(wrong, size, KeyOptionNames[refused]);   /* the line is only shown: cutting it is harmless */
    AppendText(wrong, size, " = ");
    AppendText(wrong, size, texts[refused]);
    return 0;
}
