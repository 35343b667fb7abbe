; The setup program of a screen saver made by imagesaver-make. The kit puts
; the saver's own lines where the @...@ marks stand; the rest is the same for
; every saver.
;
; The saver and its settings file go into the system folder, where the
; Screen Saver settings list savers; its pictures and music into a folder of
; its own under Program Files, which the settings file names. The saver
; becomes the current one. The uninstaller removes exactly what was
; installed, and gives the system back the screen saver it had while the
; current one is still this saver.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestSupportedOS all

@DEFINES@

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

Name "${SAVER_NAME}"
OutFile "${SETUP_FILE}"
InstallDir "$PROGRAMFILES\${SAVER_NAME}"
BrandingText " "

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SAVER_KEY}"
!define SHARED_KEY "Software\Microsoft\Windows\CurrentVersion\SharedDLLs"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SPI_SETSCREENSAVEACTIVE 17

!define MUI_ICON "${SETUP_ICON}"
!define MUI_UNICON "${SETUP_ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open the Screen Saver settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The saver in the system folder, and the name SCRNSAVE.EXE gives it.
Var SaverFile
Var Registered
; $INSTDIR as the settings file's entries begin: each "=" as "**" (no key
; holds "="), and a backslash.
Var SettingsRoot

; The system folder the Screen Saver settings read. On 64-bit Windows this
; 32-bit setup is sent to the 32-bit system folder instead, unless it asks
; not to be.
!macro SystemFolder
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
  ${EndIf}
!macroend
!macro UsualFolders
  ${If} ${RunningX64}
    ${EnableX64FSRedirection}
  ${EndIf}
!macroend

Function MakeSettingsRoot
  StrCpy $SettingsRoot ""
  StrCpy $1 0
  ${Do}
    StrCpy $2 $INSTDIR 1 $1
    ${If} $2 == ""
      ${ExitDo}
    ${EndIf}
    ${IfThen} $2 == "=" ${|} StrCpy $2 "**" ${|}
    StrCpy $SettingsRoot "$SettingsRoot$2"
    IntOp $1 $1 + 1
  ${Loop}
  StrCpy $SettingsRoot "$SettingsRoot\"
FunctionEnd

Function .onInit
  StrCpy $SaverFile "$SYSDIR\${SAVER_NAME}.scr"
  ; A saver of this name that this setup did not install stays as it is.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "UninstallString"
  ${If} $0 == ""
    !insertmacro SystemFolder
    ${If} ${FileExists} $SaverFile
      !insertmacro UsualFolders
      MessageBox MB_ICONSTOP "A screen saver named ${SAVER_NAME} is installed already, and not by this setup." /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    !insertmacro UsualFolders
  ${EndIf}
FunctionEnd

; The settings file names every picture under the folder; the saver reads a
; limited list of names, and paths of limited length.
Function .onVerifyInstDir
  Call MakeSettingsRoot
  StrLen $0 $SettingsRoot
  ${If} $0 > ${MAX_ROOT}
    Abort
  ${EndIf}
FunctionEnd

Function OpenScreenSaverSettings
  Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section "Install"
  Call MakeSettingsRoot
  StrLen $0 $SettingsRoot
  ${If} $0 > ${MAX_ROOT}
    MessageBox MB_ICONSTOP "The folder $INSTDIR is too long for the names of this saver's pictures; choose a shorter one." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; An earlier setup of this saver is undone first, so none of its pictures
  ; is left to show up among these.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\Uninstall.exe"
    ExecWait '"$0\Uninstall.exe" /S _?=$0'
    Delete "$0\Uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
@INSTALL_MEDIA@
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  !insertmacro SystemFolder
  SetOutPath "$SYSDIR"
  File "/oname=$SYSDIR\${SAVER_NAME}.scr" "${SAVER_FILE}"
!if ${HAS_MUSIC} == 1
  ; The MPEG library is found beside the saver. Other savers may keep one
  ; there too: it is counted as Windows counts shared files.
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ClearErrors
  ReadRegDWORD $0 HKLM "${SHARED_KEY}" "$SYSDIR\mpegdll.dll"
  ${If} ${Errors}
    StrCpy $0 0
    ${IfThen} ${FileExists} "$SYSDIR\mpegdll.dll" ${|} StrCpy $0 1 ${|}
  ${EndIf}
  IntOp $0 $0 + 1
  WriteRegDWORD HKLM "${SHARED_KEY}" "$SYSDIR\mpegdll.dll" $0
  SetRegView default
  SetOverwrite try
  File "/oname=$SYSDIR\mpegdll.dll" "mpegdll.dll"
  SetOverwrite on
!endif
  FileOpen $0 "$SYSDIR\${SAVER_NAME}.002" w
@WRITE_SETTINGS@
  FileClose $0
  ; As the Screen Saver settings store a saver: its short name.
  GetFullPathName /SHORT $Registered $SaverFile
  ${IfThen} $Registered == "" ${|} StrCpy $Registered $SaverFile ${|}
  !insertmacro UsualFolders

  ; What the system had, to give back when this saver goes.
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${IfNot} ${Errors}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  ClearErrors
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
  ${IfNot} ${Errors}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive" $0
  ${EndIf}

  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $Registered
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 1, i 0, i 3)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${SAVER_NAME} (screen saver)"
@ABOUT@
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SaverFile,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "ScreenSaver" $Registered
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  StrCpy $SaverFile "$SYSDIR\${SAVER_NAME}.scr"
  ReadRegStr $Registered HKLM "${UNINSTALL_KEY}" "ScreenSaver"

  ; The current saver is left alone unless it is still this one.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 == $Registered
  ${OrIf} $0 == $SaverFile
    !insertmacro SystemFolder
    ClearErrors
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} $1
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $1
    ${EndIf}
    !insertmacro UsualFolders
    ClearErrors
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaveActive"
    ${If} ${Errors}
      DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      StrCpy $1 0
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" $1
    ${EndIf}
    ${IfThen} $1 != 1 ${|} StrCpy $1 0 ${|}
    System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i $1, i 0, i 2)'
  ${EndIf}

  ; A saver running now goes when Windows starts next.
  !insertmacro SystemFolder
  Delete /REBOOTOK "$SYSDIR\${SAVER_NAME}.scr"
  Delete /REBOOTOK "$SYSDIR\${SAVER_NAME}.002"
!if ${HAS_MUSIC} == 1
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ClearErrors
  ReadRegDWORD $0 HKLM "${SHARED_KEY}" "$SYSDIR\mpegdll.dll"
  ${IfNot} ${Errors}
    IntOp $0 $0 - 1
    ${If} $0 < 1
      DeleteRegValue HKLM "${SHARED_KEY}" "$SYSDIR\mpegdll.dll"
      Delete /REBOOTOK "$SYSDIR\mpegdll.dll"
    ${Else}
      WriteRegDWORD HKLM "${SHARED_KEY}" "$SYSDIR\mpegdll.dll" $0
    ${EndIf}
  ${EndIf}
  SetRegView default
!endif
  !insertmacro UsualFolders

@UNINSTALL_MEDIA@
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
