; vxsearch-setup.exe: installs the search panel's control, the viewer's host server, vxhost.exe,
; the picking cursor and the sample data into Program Files for every user of the machine,
; registers both servers (as regsvr32 does) and adds a Start menu entry that opens the sample
; scene in vxhost. Its uninstaller unregisters the servers and removes every file and key the
; installer wrote. /S installs (and uninstalls) without a window; /D=FOLDER, last on the
; command line, installs elsewhere.
;
; Made by packaging/win/installer.cmake, which passes
;   VX_FILES    the generated list of the folder's files (VxInstallFiles, VxRemoveFiles and the
;               names of the servers, the program and the sample scene)
;   VX_VERSION  the version, MAJOR.MINOR
;   VX_OUTFILE  the installer to write

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "${VX_FILES}"
!include LogicLib.nsh
!include MUI2.nsh

!define VX_NAME "Vx Search"
!define VX_UNINSTALLER "uninstall.exe"
!define VX_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VxSearch"
!define VX_SHORTCUT "$SMPROGRAMS\${VX_NAME}.lnk"

Name "${VX_NAME}"
OutFile "${VX_OUTFILE}"
InstallDir "$PROGRAMFILES\${VX_NAME}"
; A new version goes where the last one was installed.
InstallDirRegKey HKLM "${VX_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${VX_NAME} ${VX_VERSION}"
VIProductVersion "${VX_VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${VX_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VX_VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VX_VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${VX_NAME} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" ""

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends the run (with a box; silently with exit status 740) unless an administrator runs it:
; the install is for every user of the machine.
!macro VxRequireAdmin
  SetShellVarContext all
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "${VX_NAME} is installed for every user: run this as an administrator." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

; Unregisters a server of the folder, if it is there; sets $0 to "1" when that fails.
!macro VxUnregister FILE
  ${If} ${FileExists} "$INSTDIR\${FILE}"
    ClearErrors
    UnRegDLL "$INSTDIR\${FILE}"
    ${If} ${Errors}
      DetailPrint "${FILE} could not be unregistered."
      StrCpy $0 "1"
    ${EndIf}
  ${EndIf}
!macroend

; Unregisters both servers and removes every file, the folder (when nothing else is left in
; it), the Start menu entry and the uninstall key. $0 is "1" afterwards when a server could
; not be unregistered, and the details say which.
!macro VxRemove
  StrCpy $0 ""
  !insertmacro VxUnregister "${VX_CONTROL_FILE}"
  !insertmacro VxUnregister "${VX_HOST_SERVER_FILE}"
  !insertmacro VxRemoveFiles
  Delete "$INSTDIR\${VX_UNINSTALLER}"
  SetOutPath "$TEMP" ; a folder in use as the current one cannot be removed
  RMDir "$INSTDIR"
  Delete "${VX_SHORTCUT}"
  DeleteRegKey HKLM "${VX_UNINSTALL_KEY}"
!macroend

Function .onInit
  !insertmacro VxRequireAdmin
FunctionEnd

; Takes away what a failed install wrote, and ends it with the reason.
Function VxRollBack
  Pop $2
  DetailPrint "$2"
  !insertmacro VxRemove
  MessageBox MB_ICONSTOP "$2 What the install wrote is removed again." /SD IDOK
  Abort
FunctionEnd

; Registers a server as regsvr32 does, and rolls the install back when it fails.
!macro VxRegister FILE
  ClearErrors
  RegDLL "$INSTDIR\${FILE}"
  ${If} ${Errors}
    Push "${FILE} could not be registered."
    Call VxRollBack
  ${EndIf}
!macroend

Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro VxInstallFiles
  WriteUninstaller "$INSTDIR\${VX_UNINSTALLER}"
  ; The host's server first: the control creates the host's application by its ProgID.
  !insertmacro VxRegister "${VX_HOST_SERVER_FILE}"
  !insertmacro VxRegister "${VX_CONTROL_FILE}"
  CreateShortcut "${VX_SHORTCUT}" "$INSTDIR\${VX_HOST_PROGRAM_FILE}" '"$INSTDIR\${VX_SAMPLE_SCENE}"'
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayName" "${VX_NAME}"
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayVersion" "${VX_VERSION}"
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${VX_HOST_PROGRAM_FILE}"
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${VX_UNINSTALLER}"'
  WriteRegStr HKLM "${VX_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${VX_UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${VX_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  !insertmacro VxRequireAdmin
FunctionEnd

Section "Uninstall"
  !insertmacro VxRemove
  ${If} $0 == "1"
    MessageBox MB_ICONEXCLAMATION "A server of ${VX_NAME} could not be unregistered: its files are removed, some of its registry keys may be left." /SD IDOK
    SetErrorLevel 2
  ${EndIf}
SectionEnd
