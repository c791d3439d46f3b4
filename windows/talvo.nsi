; The Windows installer, made by makensis from the Windows build:
;   makensis -DVERSION=1.0.0 -DPROGRAMS=build/windows -DSOURCE=. -DOUTFILE=setup.exe talvo.nsi
; Installs for the current user, or for all users (/AllUsers, as an administrator);
; /S installs without a word. The uninstaller takes away all that it put.
Unicode true
; A 64-bit installer for 64-bit programs: it writes the system's own folders and
; registry, not the 32-bit views of them.
Target amd64-unicode

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\talvo"
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "talvo"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

Name "talvo ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The Screen Saver settings list the savers in the system folder, and the one chosen:
; for all users it goes into the system folder, for one user it is made that user's
; choice, the previous one kept to be put back.
Section "talvo"
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/talvo.exe"
  File "${PROGRAMS}/talvo.scr"
  File "${PROGRAMS}/tools/talvo-trace.exe"
  File "/oname=README.txt" "${SOURCE}/windows/README.txt"
  File "/oname=LICENSE.txt" "${SOURCE}/LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\talvo"
  CreateShortcut "$SMPROGRAMS\talvo\talvo.lnk" "$INSTDIR\talvo.exe"
  CreateShortcut "$SMPROGRAMS\talvo\talvo in a window.lnk" "$INSTDIR\talvo.exe" "--window"

  ${If} $MultiUser.InstallMode == "AllUsers"
    CopyFiles /SILENT "$INSTDIR\talvo.scr" "$SYSDIR\talvo.scr"
  ${Else}
    ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" "$0"
    WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\talvo.scr"
  ${EndIf}

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "talvo"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The talvo developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talvo.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ${If} $MultiUser.InstallMode == "AllUsers"
    Delete "$SYSDIR\talvo.scr"
  ${Else}
    ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
    ${If} $0 == "$INSTDIR\talvo.scr"
      ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
      ${If} $1 == ""
        DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
      ${Else}
        WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$1"
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\talvo\talvo.lnk"
  Delete "$SMPROGRAMS\talvo\talvo in a window.lnk"
  RMDir "$SMPROGRAMS\talvo"

  Delete "$INSTDIR\talvo.exe"
  Delete "$INSTDIR\talvo.scr"
  Delete "$INSTDIR\talvo-trace.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The user's own Programs folder, which the install may have made, if now empty.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}

  ; The saver's setting, kept for each user, goes with the user's install.
  DeleteRegKey HKCU "Software\talvo"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
