@echo off
rem The bundled example hall, the whole chain: hallmesh, imagesource (the
rem stand-in for the ray tracer) with six seats, treatsel on seat 1,
rem treatplan on all six, hallview. The programs read and write fixed paths
rem in the root of drive C:, so the example runs there.
rem   run_example.cmd       asks before it replaces files, waits for a key at the end
rem   run_example.cmd /y    replaces them without asking and does not wait
setlocal EnableExtensions EnableDelayedExpansion
set "here=%~dp0"
set "unattended="
if /i "%~1"=="/y" set "unattended=1"
set "seats=6"
set "status=1"

echo Lecture Hall Acoustics: the example hall, for %seats% seats.
echo The programs keep their files in the root of drive C:.
echo.

rem What an earlier run left in C:\ is listed, and replaced only when the
rem user says so.
set "outputs=rec.txt model4.cmd model.fre ampmod plan.csv hall.svg echogram.svg plan.svg front.svg report.html hallmesh.log imagesource.log treatsel.log treatplan.log hallview.log"
set "found="
for %%f in (%outputs%) do if exist "C:\%%f" set "found=1"
if exist "C:\sonwi\sonw1*.txt" set "found=1"
if defined found if not defined unattended (
  echo These files are already in C:\ and will be replaced:
  for %%f in (%outputs%) do if exist "C:\%%f" echo   C:\%%f
  for %%f in (C:\sonwi\sonw1*.txt) do echo   %%f
  set "answer="
  set /p "answer=Replace them? [y/N] "
  if /i not "!answer!"=="y" (
    echo Nothing was changed.
    set "status=0"
    goto :finish
  )
  echo.
)

copy /y "%here%examples\hall\rec.txt" "C:\rec.txt" >nul 2>&1
if errorlevel 1 goto :copy_refused
if not exist "C:\sonwi\" mkdir "C:\sonwi" 2>nul

call :run hallmesh
if errorlevel 1 goto :failed
call :run imagesource --seats %seats%
if errorlevel 1 goto :failed
call :run treatsel
if errorlevel 1 goto :failed
call :run treatplan
if errorlevel 1 goto :failed
call :run hallview
if errorlevel 1 goto :failed

echo.
echo The results, in C:\:
echo   rec.txt            the hall description that hallmesh read
echo   model4.cmd         command macro for the ray tracer
echo   model.fre          mesh file for the ray tracer
echo   sonwi\sonw11.txt to sonwi\sonw1%seats%.txt
echo                      ray-trace result files of %seats% seats, from the stand-in imagesource
echo   ampmod             arrival list of seat 1 (treatsel)
echo   plan.csv           the plan: both winners and the front, every seat's D and C (treatplan)
echo   hallmesh.log, imagesource.log, treatsel.log, treatplan.log, hallview.log
echo                      what each program printed
echo.
echo treatplan on all %seats% seats:
type "C:\treatplan.log"
echo.
echo The pictures are C:\hall.svg, C:\echogram.svg, C:\plan.svg and C:\front.svg,
echo and the report to print C:\report.html:
echo open them in a web browser.
set "status=0"
goto :finish

rem Runs one program of this folder in C:\, its console in C:\<name>.log.
:run
echo running %* ...
pushd C:\
"%here%%1.exe" %2 %3 > "C:\%1.log" 2>&1
set "code=%errorlevel%"
popd
if not "%code%"=="0" (
  set "failed=%1"
  echo %1 ended with status %code%. What it printed, from C:\%1.log:
  type "C:\%1.log"
  exit /b %code%
)
exit /b 0

:copy_refused
echo Copying the hall description to C:\rec.txt failed.
call :explain_access
goto :finish

rem A program that could not open one of its files in C:\ (F6401) most
rem likely runs as a user who may not create files there.
:failed
findstr /c:"F6401" "C:\%failed%.log" >nul 2>&1 && call :explain_access
echo The example stopped there.
goto :finish

:explain_access
echo Most likely this user may not create files in C:\, where the programs
echo read and write their files. Run this again as an administrator
echo (right-click run_example.cmd, "Run as administrator"), or ask an
echo administrator to let your account change files in C:\; README.txt says
echo how.
exit /b 0

:finish
if not defined unattended (
  echo.
  pause
)
exit /b %status%
