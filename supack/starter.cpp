/*
 * starter.cpp -- the texts of the starter project written by "supack new".
 *
 * Format notes for the script below, which the installer reads with a
 * prefix match on line starts:
 *  - Every comment line begins with ";".  No key begins with ";", so such
 *    a line can never be found by a lookup, whatever it says.
 *  - A comment behind a value is written " ; like this", with a blank
 *    before the ";" (the ";" ends the value, the blanks before it are cut).
 *  - A key that begins another key's name stands above it: Banner above
 *    BannerFontFace, Registry above RegistryX, RegistryY, RegistryNTSys
 *    and RegistryFsd.
 *  - No text value holds a ";" (it would cut the value), and no path holds
 *    a backslash before "b" or "n" (the lookup would expand it).
 *  - Every byte of the script, comments included, is carried in the
 *    32,000-byte buffer the installer shares with its log, so the comments
 *    stay short.
 * The tests lint the script, check that every line is blank, a comment or
 * the own line of a key the installer looks up, and build and verify it.
 */
#include "supack/starter.h"

// Holds the files of a small sample project as string constants, lists them in a table that ends
// with a NULL path, and converts a listed text to the bytes meant for disk. The texts depend on
// one another: the script's item lines name the read-me and licence files, and the batch file
// starts MyProductSetup.exe, the name used in the script's build line. A name changed in one place
// must be changed in the others. The texts are raw string literals, so a backslash stays a
// backslash: \b and \n in the script reach the file as two characters each, for the installer to
// expand.
static const char StarterScript[] = R"script(; setup.script -- the starter project written by "supack new".
;
; Build, check and look at the package:
;   supack lint setup.script
;   supack build setup.script -o MyProductSetup.exe
;   supack verify MyProductSetup.exe
;
; Install without a person (deploy.cmd does it from a batch file or a
; Group Policy startup script): MyProductSetup.exe /S shows no window,
; /D=folder (last, no quotes) chooses the folder, /LOG=file keeps the
; messages; the exit code says what happened (0: installed).
;
; How a line is read: the key starts in the first column, then blanks,
; tabs or "=", then the value up to ";" or the end of the line.  A line
; that does not begin with a key is ignored, so comments begin with ";".
; Keys are case-sensitive and matched by prefix: a key that begins another
; key's name must stand above it (Banner above BannerFontFace).  The first
; line of a key wins.  Keep CR LF line ends.
; In a value, \b stands for the Title and \n for a line break, also in
; paths: never write a backslash before "b" or "n" in a path.
; A value cannot hold ";".  This whole text travels in the installer's
; 32,000-byte script buffer together with its log: trim these comments
; when the script grows.

; ---- Options ----

; The product's name (at most 63 characters), shown in the list of
; installed software.  \b stands for it in every other text.
Title           = My Product
; The banner text, also the caption of the wizard and of every message
; box (at most 63 characters after expansion).
Banner          = \b Setup
; Face name of the large banner text.
BannerFontFace  = Arial
; Banner colour by its first letter: R G B, C (cyan), M (magenta),
; Y (yellow), N for no full-screen banner.  Anything else gives black.
BackColor       = B
; Font of the wizard pages: a face name, or DEFAULT for the pages' own.
DialogsFontFace = DEFAULT
; Height of that font in pixels, read only when a face is named: the
; text cell when positive, the character height when negative.  13 (or
; -11) is the pages' own 8-point text at 96 dots per inch.
DialogsFontSize = 13
; Y: a newer package of the same name on drive A is started instead.
TryOnFloppy     = N
; Y, a separator and a file name (Y,MyProduct.exe) make an upgrade: it
; installs only over an installed copy that holds that file.  N: off.
Upgrade         = N
; Edition check of the packet-writing product: R reader edition,
; Y full product.  Anything else: no check.
InstallLumo     = N
; N: no uninstaller, no log file, no roll-back on cancel.  Else: on.
Uninstaller     = Y
; Time given to every installed file, local time as
; year/month/day hour:minute:second, or DEFAULT for the package's own.
FileDateTime    = DEFAULT
; Y: offer a restart at the end, on Windows NT / on Windows 95 and 98.
NeededRestartNT = N
NeededRestart95 = N
; Folder under Program Files offered as the target.  Empty: no target
; folder and no directory page.
DirTarget       = My Product
; Bytes needed on the target drive.  0 or empty: no check.
NeededSpace     = 100000
; Key under HKEY_CURRENT_USER\Software that receives the target folder as
; "Path", removed at uninstall.  Empty: none.
Registry        = My Company\My Product
; A key under HKEY_CLASSES_ROOT (such as .myp) that the uninstaller
; removes.  Empty: none.
RegistryX       =
; A file-type class key under HKEY_CLASSES_ROOT that the uninstaller
; removes with its open verb and icon.  Empty: none.
RegistryY       =
; Windows NT: the driver service to register, for drivers\NAME.sys in the
; System folder.  N or empty: none.
RegistryNTSys   = N
; Windows 95 and 98: the static VxD to register, NAME without .vxd.
; N or empty: none.
RegistryFsd     = N
; Caption of every message of the uninstaller (at most 127 characters).
UninstallTitle  = Remove My Product

; ---- Items: what to install ----
;
; ItemNN = K|path, numbered 01 to 100 with at least two digits.  K, the
; kind letter, chooses the folder and the way the item is installed:
;   T  target folder          W  Windows folder
;   C  System folder, kept when the installed version is the same or newer
;   S  System folder, Windows 95 and 98 only
;   Q  System folder, Windows NT only
;   P  a shortcut in the program menu:  P|Folder\Name.lnk, T|file
;   lower case t w c s q p: the same folder, a plain file on every system
;   F  a full path as written (F|C:\Shared\File.txt); no other letter
; The path has at most 125 characters.  supack takes each file from
; <source>/<kind letter>/<path> (lower case letters: t_/, w_/ ...), or
; from the path given with ", src=PATH" after the first field.
Item01 = T|ReadMe.txt
Item02 = T|Docs\Licence.txt, src=licence.txt
Item03 = P|My Product\Read Me.lnk, T|ReadMe.txt
; More, for example:
; Item04 = T|MyProduct.exe
; Item05 = C|MyHelper.dll

; ---- Texts with arguments: keep the placeholders in this order ----

; The file being copied: %s file name, %s its folder.
MsgCopying3      = Copying %s to %s
; Too little free space: %c the drive letter.
MsgNoSpace       = There is not enough free space on drive %c: for \b.\nFree some space and run Setup again.
; Details list at the end, one line per change: %s what was changed.
MsgDetail4d      = Folder created: %s
MsgDetail4f      = File installed: %s
MsgDetail4s      = Shortcut created: %s
MsgDetail4r      = Registry settings: HKEY_CURRENT_USER\Software\%s
MsgDetail4xy     = Registry key recorded for removal: %s
MsgDetail4ntsys  = Driver service registered: %s
MsgDetail4v      = Driver registered: %s
; The uninstaller: %s its command, %s the Title.
MsgDetail4u      = Uninstaller registered: %s (for %s)
; A folder, a shortcut or a file cannot be made: %s its path.
MsgErrCreateDir  = The folder %s cannot be created.
MsgErrShortcut   = The shortcut %s cannot be created.
MsgErrCopyFile   = The file %s cannot be written.\nClose every program and try again.
; Uninstaller: %d files missing, %s their list (Yes goes on).
UnistalErr1      = %d file(s) of \b are missing:\n%s\nRemove the rest anyway?
; Uninstaller: %d files in use, %s their list.
UnistalErr2      = %d file(s) of \b are in use:\n%s\nClose them and try again.
; Uninstaller: %s a file that cannot be removed.
UnistalErr3      = The file %s cannot be removed.
; Uninstaller: %s a folder kept, %s what it still holds.
UnistalErr4      = The folder %s still holds other files and is kept:\n%s

; ---- Plain texts, shown as they stand ----

; Uninstaller: the question before removing, and the last message.
UninstallConfirm  = Remove \b and all of its parts from this computer?
UnistallFinish    = \b has been removed from this computer.
; The small notice while the package is checked.
MsgInit           = Preparing the installation of \b...
MsgStartingFloppy = A newer Setup was found on the floppy disk. Starting it now.
; After a cancelled or failed installation was undone.
MsgCancelling     = The installation was cancelled. Everything it changed has been undone.
; Welcome page: explanation, status before and after copying.
MsgExpl1          = This program installs \b on your computer.\nClick Next to go on.
MsgStatus1a       = Click Next to go on, or Cancel to leave Setup.
MsgStatus1b       = The files have been copied already.
; Refusals on the welcome page: no installed copy to upgrade, its file
; is in use, and the edition checks.
MsgNotInstalled   = \b is not installed on this computer, so it cannot be upgraded.
UnistalErr5       = A program of \b is running. Close it and try again.
MsgNoKXOnLumo     = The full edition of \b is installed already.
MsgNoOnNT         = This edition of \b does not run on Windows NT.
MsgDirectCDHere   = Another packet-writing program is running. Close it and run Setup again.
MsgNoLumoOnKX     = The reader edition's drivers are installed. Remove them first.
; The question when Cancel is pressed.
MsgQueryCancel    = Do you really want to cancel the installation?
; Directory page: explanation, the folder browser's instruction, the
; field's label, the two buttons, status before and after copying, and
; the refusal of a folder in which no file can be created.
MsgExpl2a         = Setup will install \b in the folder below.\nClick Browse to choose another one.
MsgExpl2b         = Choose the folder for \b:
MsgGetDir2        = Destination folder
MsgBrowseButt     = Browse...
MsgDefDirButt     = Default
MsgStatus2a       = Click Next to start copying.
MsgStatus2b       = The files have been copied already.
MsgBadDirName     = No file can be created in this folder. Choose another one.
; Back or Cancel refused during an upgrade.
MsgNoBackUpgrade  = An upgrade cannot be stopped or taken back once it has begun.
; Finish page: explanation, status, the details button's two captions,
; and the restart question (Yes, No, Cancel).
MsgExpl4          = \b has been installed.
MsgStatus4        = Click Finish to close Setup.
MsgDetailButt4    = Details >>
MsgUndetailButt4  = << Details
MsgQueryReboot    = Windows must restart to finish the installation. Restart now?
; Copy page: explanation, status when done, status when shown again.
MsgExpl3          = Setup is copying the files of \b.
MsgStatus3a       = All files have been copied. Click Next.
MsgStatus3b       = The files have been copied already.
)script";

// Item01 in the script has no src= part, so its source is found from the kind letter and the path:
// T|ReadMe.txt is taken from T/ReadMe.txt, the path the table gives this text. Item03 makes a
// shortcut to the same T|ReadMe.txt, so renaming the file means changing both items and the table
// entry. The text begins directly behind the opening parenthesis, which keeps a blank line from
// appearing at the top of the file, and it ends with a line feed, so the last line is complete.
static const char StarterReadMe[] = R"text(My Product
==========

This file was installed by the starter project of supack.  Replace it
with your product's own files and name them in setup.script.
)text";

// Shows the second way to name a source. Item02 installs this text as Docs\Licence.txt but carries
// src=licence.txt, so the table places it beside the script and not at T/Docs/Licence.txt. The
// source name and the installed name differ in folder and in case; the src= value has to match the
// table's path, also in case where the file system tells the two apart. The text itself quotes the
// src= part, so a new source name must be entered in three places: the item line, the table and
// here.
static const char StarterLicence[] = R"text(Licence
=======

Put your product's licence here.  The item line that installs this file
names its source with ", src=licence.txt", so it may lie anywhere under
the source folder.
)text";

/* Not part of the package: the administrator's batch file.  Its lines
 * are for cmd.exe of Windows NT, 2000 and later; reg.exe and find.exe come
 * with Windows XP (and the Support Tools of 2000). */
static const char StarterDeploy[] = R"text(@echo off
rem deploy.cmd -- install My Product with no window and no question.
rem
rem From a batch file or a deployment tool:  deploy.cmd
rem   (and "deploy.cmd /remove" removes it the same way)
rem From Group Policy: put MyProductSetup.exe and this file on a share the
rem computers can read, and name \\server\share\deploy.cmd under Computer
rem Configuration, Policies, Windows Settings, Scripts, Startup.  It runs
rem before anyone logs on, with the right to write HKEY_LOCAL_MACHINE.
rem
rem The command lines:
rem   MyProductSetup.exe /S                    silent: no window at all
rem   MyProductSetup.exe /S /D=D:\Apps\Mine     the folder: last, no quotes
rem   /LOG=file   what the run would have shown in a box, one line each
rem   the registration's QuietUninstallString  removes it silently
rem Exit codes: 0 done, 6 refused (nothing changed), 7 failed and undone,
rem 11 installed with a failure passed over, 9 (removal) files in use;
rem the packager's guide lists them all.

setlocal
set KEY=HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\MyProduct
set LOG=%TEMP%\MyProductSetup.log
if /i "%~1"=="/remove" goto remove

rem Installed already: nothing to do.
reg query "%KEY%" >nul 2>&1
if not errorlevel 1 exit /b 0
"%~dp0MyProductSetup.exe" /S /LOG=%LOG%
exit /b %ERRORLEVEL%

:remove
set QUIET=
for /f "tokens=2,*" %%a in ('reg query "%KEY%" /v QuietUninstallString 2^>nul ^| find "REG_SZ"') do set QUIET=%%b
if not defined QUIET exit /b 0
%QUIET%
exit /b %ERRORLEVEL%
)text";

// A reader of the table goes on until it meets a NULL path, so new files belong above the last
// entry, and the script has to stay first. A path may contain a folder, as T/ReadMe.txt does, and
// that folder must exist before the file can be created. The texts are static arrays, so the
// pointers stay valid for the whole run and nothing has to be freed. A const array at file level
// is private to its file in C++ by default; the extern declaration in starter.h, included above,
// is what makes this one visible to other files.
const StarterFile StarterFiles[] = {
    { STARTER_SCRIPT, StarterScript },
    { "T/ReadMe.txt", StarterReadMe },
    { "licence.txt", StarterLicence },
    { STARTER_DEPLOY, StarterDeploy },
    { nullptr, nullptr },
};

// Copies the text and puts a CR in front of each LF. For example, the four bytes of "a", LF, "b",
// LF become six: "a", CR, LF, "b", CR, LF. A text thus grows by one byte per line, and for the
// script this larger size is what counts against the installer's 32,000-byte buffer. An empty text
// gives an empty string. The result must be written in binary mode: a text-mode stream on Windows
// would expand each LF once more and leave two CRs at every line end.
std::string StarterFileBytes(const StarterFile &file)
{
    std::string bytes;
    // The loop ends at the terminating zero, so a text cannot hold a zero byte. It reads file.text
    // without testing it, and the table's closing entry has a NULL text as well as a NULL path; a
    // caller walking the table must therefore test the path before passing an entry here.
    for (const char *p = file.text; *p; p++) {
        // Only real line ends match. In a value such as "are missing:\n%s" the backslash and the
        // "n" are two ordinary characters of the raw literal and pass through unchanged. The texts
        // must not hold a CR of their own, since CR LF in the source text would come out as CR CR
        // LF. Without the byte added here a script value would not stop at its line end: the value
        // of Banner, for instance, would run on into the comment line below it, up to that line's
        // ";".
        if (*p == '\n')
            bytes += '\r';
        // Runs for a line feed too, which places it directly after the CR just added; every other
        // byte is copied as it is.
        bytes += *p;
    }
    return bytes;
}
