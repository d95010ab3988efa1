; install_bench.nsi -- the NSIS peer of the installer benchmark
; (bench/install_bench.sh): the same files as our package, zlib compression,
; installed silently (/S /D=...) into one folder, an uninstaller written
; beside them and registered as ours registers its own.
;
; makensis -DPAYLOAD=DIR -DOUTFILE=EXE -DREMOVE_LIST=NSH install_bench.nsi
;   PAYLOAD      the folder whose tree is installed (the files under its T/)
;   OUTFILE      the installer to write
;   REMOVE_LIST  an include with one Delete per file and one RMDir per
;                folder, deepest first, made by the benchmark from the payload
!ifndef PAYLOAD | OUTFILE | REMOVE_LIST
  !error "give -DPAYLOAD=DIR -DOUTFILE=EXE -DREMOVE_LIST=NSH"
!endif

Unicode false
Name "Bench NSIS"
OutFile "${OUTFILE}"
SetCompressor zlib
InstallDir "$PROGRAMFILES\BenchNSIS"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\BenchNSIS"

Section "Files"
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD}/T/*"
  WriteUninstaller "$INSTDIR\uninst.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Bench NSIS"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
SectionEnd

Section "Uninstall"
  !include "${REMOVE_LIST}"
  Delete "$INSTDIR\uninst.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
