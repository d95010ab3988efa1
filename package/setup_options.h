/*
 * setup_options.h -- the options setup loading reads from the script, and
 * the small decisions it makes on their texts.
 *
 * Everything here works on the SetupScript and on plain texts; the Win32
 * side of loading (package/loading_w32.cpp) opens the package, shows the
 * notice, creates the DialogsFont and turns the packed date into a file
 * time.  An option's presence is told by its text: a missing key reads as
 * "<Key>", and a switch tests one letter in either case.
 */
#ifndef SETUP_OPTIONS_H
#define SETUP_OPTIONS_H

#include "package/core_types.h"

#define UPGRADE_NAME_SIZE  128   /* the UpgradeFileName and its NUL */
#define BACK_COLOR_SIZE    8     /* the BackColor text and its NUL */
#define REGISTRY_TEXT_SIZE 128   /* each registry name and its NUL */

extern uint32_t ProgramImageLength;                  /* first marker's offset; set by loading */
extern int FloppyCheck;                              /* "TryOnFloppy" Y/y */
extern int UpgradeOn;                                /* "Upgrade" Y/y; with A/a once a copy was found */
extern int UpgradeIfInstalled;                       /* "Upgrade" A/a: upgrade a copy found, else install fresh */
extern char UpgradeFileName[UPGRADE_NAME_SIZE];      /* "Upgrade" from its third character on */
extern char EditionLetter;                           /* first character of "InstallLumo", upper-cased */
extern int UninstallerOn;                            /* off only for "Uninstaller" N/n */
extern int RestartNeeded;                            /* "NeededRestartNT"/"NeededRestart95"; extraction may set it */
extern char BackColorText[BACK_COLOR_SIZE];          /* "BackColor", cut to 7 characters */
extern char DefaultTargetFolder[FOLDER_TEXT_SIZE];   /* Program Files folder + "DirTarget"; empty for an empty value */
extern char RegistryText[REGISTRY_TEXT_SIZE];        /* "Registry" as looked up */
extern char RegistryXText[REGISTRY_TEXT_SIZE];       /* "RegistryX" */
extern char RegistryYText[REGISTRY_TEXT_SIZE];       /* "RegistryY" */
extern char RegistryNTSysText[REGISTRY_TEXT_SIZE];   /* "RegistryNTSys" */
extern char RegistryFsdText[REGISTRY_TEXT_SIZE];     /* "RegistryFsd" */

/* Clear every option above (tests call this first). */
void ResetSetupOptions(void);

/*
 * Read "TryOnFloppy", "Upgrade", "InstallLumo" and "Uninstaller" from the
 * SetupScript into FloppyCheck, UpgradeOn and UpgradeFileName,
 * EditionLetter and UninstallerOn.
 */
void ReadPackageOptions(void);

/*
 * Read "NeededRestartNT" (isNT) or "NeededRestart95", "BackColor",
 * "DirTarget" (appended to programFilesFolder) and the five registry names.
 * Each text is cut to its buffer; the user sees the DefaultTargetFolder on
 * the directory page before anything is installed there.
 */
void ReadInstallOptions(int isNT, const char *programFilesFolder);

/* How setup loading checks item destinations (BuildItemTable): with
 * DestinationsNoTarget when no page can set a target folder ("DirTarget"
 * empty, "Upgrade" off), so that a T item would land in the current
 * folder; else DestinationsChecked.  Read after ReadPackageOptions and
 * ReadInstallOptions. */
int ItemDestinationRule(void);

/*
 * The registration key name (the Title without blanks) and the registry
 * and driver names that are on, checked with FindRefusedKeyName
 * (package/name_rules.h).  Returns 1, or 0 with the refused option as a
 * line "Key = value" in wrong (size bytes) for the invalid-package message.
 * Read after the Title and ReadInstallOptions.
 */
int CheckOptionKeyNames(char *wrong, size_t size);

/* 1 when value is missing ("<" first) or "DEFAULT" in any case: the
 * option's built-in default applies. */
int IsDefaultValue(const char *value);

/*
 * The DialogsFont height from a "DialogsFontSize" text: an optional sign
 * and decimal digits after leading blanks, anything behind them ignored
 * (as a C library reads an integer).  Returns 1 with *height set, or 0 when
 * the text holds no number (a missing key reads "<DialogsFontSize>"); the
 * caller then uses the templates' 8 points.  Magnitudes beyond 32767 are
 * held at 32767.
 */
int ReadDialogsFontHeight(const char *text, int *height);

/* Results of ReadFileDateTime. */
#define FileDateInvalid 0   /* neither default nor a valid date: the package's own time is used */
#define FileDateDefault 1   /* missing or "DEFAULT": the package's own time */
#define FileDateGiven   2   /* a valid date, packed */

/*
 * Format notes: "FileDateTime" is local time, read as "%d/%d/%d %d:%d:%d"
 * (year/month/day hour:minute:second).  Each number may be preceded by
 * blanks and a sign; a "/" or ":" must follow its number directly, and the
 * blank between day and hour may be any run of blanks, or none.  Anything
 * after the seconds is ignored.  Valid: all six read, year 1980 to 2100,
 * month 1 to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59.
 * MS-DOS packing: date (year - 1980) * 512 + month * 32 + day; time
 * hour * 2048 + minute * 32 + second / 2, so an odd second becomes the
 * even second below it.  The day is not checked against the month: the
 * conversion to a file time refuses 31 February, and the caller then falls
 * back as for an invalid text.
 */
int ReadFileDateTime(const char *value, uint16_t *dosDate, uint16_t *dosTime);

/*
 * Whether loading looks for a newer package on drive A: the floppy check
 * is on, the package does not itself start with the drive letter A (either
 * case), and Shift is not held.
 */
int FloppyHandOverWanted(int floppyCheck, const char *packagePath, int shiftHeld);

/*
 * The same file name in the root of drive A: "A:" followed by packagePath
 * from its last backslash on (format "%c:%s").  Returns 1, or 0 when the
 * path holds no backslash or the result does not fit out (size bytes).
 */
int BuildFloppyPath(const char *packagePath, char *out, size_t size);

#endif
