; SPDX-License-Identifier: GPL-3.0-or-later
; Tarnel's Windows installer, built by packaging/windows/make-installer.sh, which defines
;   VERSION         x.y.z, the project's version
;   OUTFILE         the installer to write
;   BUNDLE_FILES    an include that installs the bundle's files (made from the built bundle)
;   BUNDLE_REMOVAL  an include that removes exactly those files and their folders
;   LICENSE_FILE    the licence (the GPL-3 text) shown before installing; it ships in the bundle
;   WEBSITE         the maker's address, shown in "Apps & features" (may be empty)
;   SIGNER          a command that signs the file it is given (only when signing)
; The bundle goes where every VST3 host looks, for every user; the uninstaller lives in
; Program Files\KELVOR\Tarnel, outside the bundle, so hosts scanning VST3 never see it.

Unicode true
; The 32-bit stub runs on 32-bit Windows too, so it can refuse it in words of its own.
Target x86-unicode
RequestExecutionLevel admin
ManifestSupportedOS all
SetCompressor /SOLID lzma
; A file that cannot be written (a host holding the module) fails the install, never skipped.
AllowSkipFiles off
; The files' own times would make each build's installer differ: they take the time installed.
SetDateSave off

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KELVOR Tarnel"
!define BUNDLE_DIR "$COMMONFILES64\VST3\Tarnel.vst3"
!define MODULE "${BUNDLE_DIR}\Contents\x86_64-win\Tarnel.vst3"
!define UNINSTALLER "Uninstall Tarnel.exe"
; Exit codes of a refused install or uninstall, for deployment tools.
!define EXIT_REFUSED 2

Name "Tarnel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KELVOR\Tarnel"
BrandingText "KELVOR"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Tarnel"
VIAddVersionKey /LANG=1033 "CompanyName" "KELVOR"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Tarnel ${VERSION} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "KELVOR, GPL-3.0-or-later"

!ifdef SIGNER
    !finalize '"${SIGNER}" "%1"' = 0
    !uninstfinalize '"${SIGNER}" "%1"' = 0
!endif

Var installedVersion
Var installedLocation

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs Tarnel ${VERSION}, a MIDI plug-in (VST3) by KELVOR, for every user of this computer.$\r$\n$\r$\nIt goes into $COMMONFILES64\VST3, where every VST3 host looks. Close your DAW before you continue.$\r$\n$\r$\nAn installed version is replaced; your settings are kept."
!insertmacro MUI_PAGE_WELCOME
; The GPL asks nothing of someone who only runs the program: the page informs, it is not a contract.
!define MUI_LICENSEPAGE_TEXT_TOP "Tarnel is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept this licence to install or use Tarnel; it gives you the right to copy, change and share it on its terms. NOTICES.txt in the installed bundle's Contents\Resources folder names the software Tarnel contains and its licences."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Tarnel ${VERSION} is installed. Let your DAW rescan its plug-ins, then put Tarnel on a MIDI track before the instrument."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro RefuseUnlessAllowed
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "Tarnel is a 64-bit plug-in and needs 64-bit Windows; this computer runs 32-bit Windows. Nothing was changed." /SD IDOK
        SetErrorLevel ${EXIT_REFUSED}
        Quit
    ${EndIf}

    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_OK|MB_ICONSTOP "Tarnel is installed for every user of this computer, which needs administrator rights. Run this again as an administrator. Nothing was changed." /SD IDOK
        SetErrorLevel ${EXIT_REFUSED}
        Quit
    ${EndIf}

    SetShellVarContext all
    SetRegView 64
!macroend

Function .onInit
    !insertmacro RefuseUnlessAllowed

    ReadRegStr $installedVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $installedLocation HKLM "${UNINSTALL_KEY}" "InstallLocation"

    ${If} $installedVersion != ""
        ${VersionCompare} "$installedVersion" "${VERSION}" $0
        ; A deployment tool asking for an older version (/S) means it; a person is asked.
        ${If} $0 == 1
            MessageBox MB_YESNO|MB_ICONQUESTION "Tarnel $installedVersion, newer than this ${VERSION}, is installed. Replace it with ${VERSION}?" /SD IDYES IDYES replaceNewer
            SetErrorLevel ${EXIT_REFUSED}
            Quit
        replaceNewer:
        ${EndIf}
    ${EndIf}
FunctionEnd

Section "Tarnel"
    ; A host that has the module loaded keeps it from being replaced: say so before touching anything.
    ${If} ${FileExists} "${MODULE}"
    moduleInUse:
        ClearErrors
        FileOpen $0 "${MODULE}" a
        ${If} ${Errors}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Tarnel is in use by a program (a DAW or a plug-in scanner). Close it, then choose Retry." /SD IDCANCEL IDRETRY moduleInUse
            SetErrorLevel ${EXIT_REFUSED}
            Quit
        ${EndIf}
        FileClose $0
    ${EndIf}

    ; The installed version's own uninstaller knows what it put there (an upgrade may drop files);
    ; run in place (_?=) it finishes before this goes on.
    ${If} $installedLocation != ""
    ${AndIf} ${FileExists} "$installedLocation\${UNINSTALLER}"
        DetailPrint "Removing Tarnel $installedVersion"
        ExecWait '"$installedLocation\${UNINSTALLER}" /S _?=$installedLocation' $0
        ${If} $0 != 0
            DetailPrint "The uninstaller of Tarnel $installedVersion ended with $0; its files are replaced."
        ${EndIf}
        Delete "$installedLocation\${UNINSTALLER}"
        RMDir "$installedLocation"
    ${EndIf}

    !include "${BUNDLE_FILES}"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ${GetSize} "${BUNDLE_DIR}" "/S=0K" $1 $2 $3
    ${GetSize} "$INSTDIR" "/S=0K" $4 $2 $3
    IntOp $1 $1 + $4

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tarnel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "KELVOR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    !if "${WEBSITE}" != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    !endif
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    !insertmacro RefuseUnlessAllowed
FunctionEnd

; Only what the installer put there: the user's settings (in their own AppData) and anything
; else in the VST3 folder stay.
Section "Uninstall"
    !include "${BUNDLE_REMOVAL}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    ${GetParent} "$INSTDIR" $0
    RMDir "$0"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
