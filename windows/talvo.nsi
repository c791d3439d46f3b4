; The Windows installer, made by makensis from the Windows build:
;   makensis -DVERSION=1.0.0 -DPROGRAMS=build/windows -DSOURCE=. -DOUTFILE=setup.exe \
;            -DTEXTS=build/windows/windows/texts -DICON=build/windows/talvo.ico \
;            "-DPUBLISHER=..." "-DCOPYRIGHT=..." talvo.nsi
; (TEXTS: README.txt and LICENSE.txt with Windows' line ends.)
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
!include FileFunc.nsh

Name "talvo ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma

; The program's own icon and details, as Explorer shows them for the file.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "talvo"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "talvo ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

; The last page offers what a user does next: watch it, or make it the saver.
!define MUI_FINISHPAGE_RUN "$INSTDIR\talvo.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start talvo (any key ends it)"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the Screen Saver settings"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenScreenSaverSettings

!insertmacro MUI_PAGE_LICENSE "${SOURCE}/LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; Whether $0 names this install's saver, as a path or in its short form (which the
; Screen Saver settings may write); gives 1 or 0 in $1.
!macro IS_OWN_SAVER un
  Function ${un}IsOwnSaver
    StrCpy $1 0
    ${If} $0 == "$INSTDIR\talvo.scr"
      StrCpy $1 1
    ${Else}
      GetFullPathName /SHORT $2 "$INSTDIR\talvo.scr"
      ${If} $2 != ""
      ${AndIf} $0 == $2
        StrCpy $1 1
      ${EndIf}
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro IS_OWN_SAVER ""
!insertmacro IS_OWN_SAVER "un."

; The folder that holds the install's, when the install made it: the uninstall takes
; it away again if it is empty, and never one that was there before.
Function NoteTheFolderMade
  ${GetParent} "$INSTDIR" $0
  ${IfNot} ${FileExists} "$0\*.*"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "MadeParentFolder" 1
  ${EndIf}
FunctionEnd

; The Screen Saver settings list the savers in the system folder: for all users
; talvo's goes there, unless a talvo.scr that this installer did not put is there.
Function InstallTheSaverForAll
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "SystemSaver"
  ${If} ${FileExists} "$SYSDIR\talvo.scr"
  ${AndIf} $0 != 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "$SYSDIR\talvo.scr was not put there by this installer and is left as it is: the Screen Saver settings list that one." /SD IDOK
    Return
  ${EndIf}
  CopyFiles /SILENT "$INSTDIR\talvo.scr" "$SYSDIR\talvo.scr"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "SystemSaver" 1
FunctionEnd

; For one user the saver is made the user's choice, the previous one kept to be put
; back; a reinstall keeps the one recorded when talvo's was chosen.
Function MakeTheSaverTheUsers
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  Call IsOwnSaver
  ${If} $1 == 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver" "$0"
  ${EndIf}
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\talvo.scr"
FunctionEnd

; The user's previous saver back, if talvo's is still the choice and that one is
; still there; otherwise no saver rather than one that is gone.
Function un.PutBackTheUsersSaver
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  Call un.IsOwnSaver
  ${If} $1 == 0
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0"
    WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$0"
  ${Else}
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  ${EndIf}
FunctionEnd

; The uninstaller runs as a copy of itself in a folder of its own under Temp, which
; Windows would take away only at the next start: a hidden command prompt removes it
; once this copy has ended, trying each second for half a minute.
Function un.RemoveOwnCopy
  ${GetFileName} "$EXEDIR" $0
  StrCpy $0 $0 4
  ${If} $EXEDIR == $INSTDIR
  ${OrIf} $0 != "~nsu"
    Return
  ${EndIf}
  SetOutPath "$TEMP"  ; the command's working folder, which must not be the one it removes
  ExecShell "" "$SYSDIR\cmd.exe" '/d /c for /l %i in (1,1,30) do (ping -n 2 127.0.0.1 >nul & rmdir /s /q "$EXEDIR" & if not exist "$EXEDIR" exit)' SW_HIDE
FunctionEnd

Section "talvo"
  Call NoteTheFolderMade
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}/talvo.exe"
  File "${PROGRAMS}/talvo.scr"
  File "${PROGRAMS}/tools/talvo-trace.exe"
  File "${TEXTS}/README.txt"
  File "${TEXTS}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\talvo"
  CreateShortcut "$SMPROGRAMS\talvo\talvo.lnk" "$INSTDIR\talvo.exe"
  CreateShortcut "$SMPROGRAMS\talvo\talvo in a window.lnk" "$INSTDIR\talvo.exe" "--window"

  ${If} $MultiUser.InstallMode == "AllUsers"
    Call InstallTheSaverForAll
  ${Else}
    Call MakeTheSaverTheUsers
  ${EndIf}

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "talvo"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\talvo.exe,0"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "SystemSaver"
    ${If} $0 == 1
      Delete "$SYSDIR\talvo.scr"
    ${EndIf}
  ${Else}
    Call un.PutBackTheUsersSaver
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
  ReadRegDWORD $0 SHCTX "${UNINSTALL_KEY}" "MadeParentFolder"
  ${If} $0 == 1
    ${GetParent} "$INSTDIR" $1
    RMDir "$1"
  ${EndIf}

  ; The saver's setting, kept for each user, goes with the user's install.
  DeleteRegKey HKCU "Software\talvo"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  Call un.RemoveOwnCopy
SectionEnd
