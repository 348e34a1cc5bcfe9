; The trigtest installer. makensis gets VERSION, STAGE (the staged program folder with
; install.nsh and uninstall.nsh listing its files), ICON and OUTFILE from the build.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define APP "trigtest"
!define APP_NAME "Тест по тригонометрии"
!define TEACHER_NAME "Результаты теста по тригонометрии"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
; QSettings(NativeFormat, SystemScope, "trigtest", "trigtest") reads the key "store/folder"
; as the value "folder" of the subkey "store".
!define SETTINGS_KEY "Software\${APP}\${APP}"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
RequestExecutionLevel admin
BrandingText "${APP_NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\trigtest.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка программы «${APP_NAME}»"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; The value of an option such as /SERVER= on the command line (pushed before the call), or "".
; GetOptions would end it at the first "/" of an address or a path written with forward slashes,
; so it is read here up to the blank or quote that ends it.
Function LongOption
    Exch $4
    Push $0
    Push $1
    Push $2
    Push $3
    Push $5
    Push $6
    StrLen $5 $4
    ${GetParameters} $0
    StrCpy $1 0
    find:
        StrCpy $2 $0 $5 $1
        StrCmp $2 "" none
        StrCmp $2 $4 found
        IntOp $1 $1 + 1
        Goto find
    found:
        ; "/SERVERCA=C:\Program Files\…" as cmd.exe passes a value with blanks: it ends at the quote.
        StrCpy $6 ""
        IntCmp $1 0 +5
            IntOp $2 $1 - 1
            StrCpy $2 $0 1 $2
            StrCmp $2 '"' 0 +2
                StrCpy $6 "quoted"
        IntOp $1 $1 + $5
        StrCpy $0 $0 "" $1
        ; /SERVER="…" likewise.
        StrCpy $2 $0 1
        StrCmp $2 '"' 0 +3
            StrCpy $0 $0 "" 1
            StrCpy $6 "quoted"
        StrCpy $1 0
    scan:
        StrCpy $2 $0 1 $1
        StrCmp $2 "" done
        StrCmp $2 '"' done
        StrCmp $6 "quoted" +2
            StrCmp $2 " " done
        IntOp $1 $1 + 1
        Goto scan
    done:
        StrCpy $3 $0 $1
        Goto end
    none:
        StrCpy $3 ""
    end:
    ; The result takes the option's place on the stack; every register gets its old value back.
    StrCpy $4 $3
    Pop $6
    Pop $5
    Pop $3
    Pop $2
    Pop $1
    Pop $0
    Exch $4
FunctionEnd

Section "trigtest"
    SetOutPath "$INSTDIR"
    !include "${STAGE}/install.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Every user of the PC writes the one store, as students share a lab PC. The program makes
    ; the folder with the same grant when it is missing (tests/store/sharedStoreAccessTest.cpp).
    CreateDirectory "$APPDATA\${APP}"
    nsExec::ExecToLog 'icacls "$APPDATA\${APP}" /grant *S-1-5-32-545:(OI)(CI)M /T /C'
    Pop $0
    StrCmp $0 0 +2
        DetailPrint "Не удалось дать пользователям право записи в папку $APPDATA\${APP} (код $0)."

    ; A lab's shared store folder, given as /STORE=PATH.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/STORE=" $R1
    IfErrors +2
        WriteRegStr HKLM "${SETTINGS_KEY}\store" "folder" "$R1"
    ; Or the school service, given as /SERVER=https://HOST:PORT (no secret: every user of the PC
    ; may read this key). It wins over /STORE=. /SERVERCA=FILE names the root certificate the
    ; service's is checked against; without it the system's certificates are used.
    Push "/SERVER="
    Call LongOption
    Pop $R1
    StrCmp $R1 "" +2
        WriteRegStr HKLM "${SETTINGS_KEY}\store" "folder" "$R1"
    Push "/SERVERCA="
    Call LongOption
    Pop $R1
    StrCmp $R1 "" +2
        WriteRegStr HKLM "${SETTINGS_KEY}\store" "ca" "$R1"

    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\trigtest.exe" "" "$INSTDIR\trigtest.exe" 0
    CreateShortcut "$DESKTOP\${APP_NAME}.lnk" "$INSTDIR\trigtest.exe" "" "$INSTDIR\trigtest.exe" 0
    ; The teacher's window: on Windows the only way to the results without a command line.
    CreateShortcut "$SMPROGRAMS\${TEACHER_NAME}.lnk" "$INSTDIR\trigtest.exe" "--teacher" "$INSTDIR\trigtest.exe" 0 \
        SW_SHOWNORMAL "" "Результаты, диаграммы и анализ заданий для учителя"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\trigtest.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Removes exactly what was installed. The store (in $APPDATA\trigtest or a lab's folder) and
; its settings stay: they are the school's records.
Section "Uninstall"
    Delete "$SMPROGRAMS\${APP_NAME}.lnk"
    Delete "$SMPROGRAMS\${TEACHER_NAME}.lnk"
    Delete "$DESKTOP\${APP_NAME}.lnk"
    !include "${STAGE}/uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
