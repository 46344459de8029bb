@echo off
rem The bundled example hall, the whole chain in a study folder of the
rem user's: hallmesh, imagesource (the stand-in for the ray tracer) with six
rem seats, treatsel on seat 1, treatplan on all six, hallview; then treatplan
rem for the design brief brief.toml in the study's bands folder, and hallview
rem on that plan. Every program runs with -C, so the study folder stands for
rem the root of drive C: and no step needs administrator rights.
rem   run_example.cmd [/y] [FOLDER]
rem     FOLDER  the study folder (default: %USERPROFILE%\lecture-hall-example)
rem     /y      replaces an earlier run's files without asking and does not
rem             wait for a key at the end
setlocal EnableExtensions EnableDelayedExpansion
set "here=%~dp0"
set "unattended="
if /i "%~1"=="/y" (
  set "unattended=1"
  shift
)
set "study=%USERPROFILE%\lecture-hall-example"
if not "%~1"=="" set "study=%~f1"
set "seats=6"
set "status=1"

echo Lecture Hall Acoustics: the example hall, for %seats% seats,
echo in the study folder %study%
echo.

rem What an earlier run left in the study folder is listed, and replaced
rem only when the user says so.
set "outputs=rec.txt brief.toml model4.cmd model.fre ampmod plan.csv hall.svg echogram.svg plan.svg front.svg report.html hallmesh.log imagesource.log treatsel.log treatplan.log hallview.log"
set "found="
for %%f in (%outputs%) do if exist "%study%\%%f" set "found=1"
if exist "%study%\sonwi\sonw1*.txt" set "found=1"
if exist "%study%\bands\" set "found=1"
if defined found if not defined unattended (
  rem !study! here: a parenthesis in the folder's name must not end the block.
  echo These files are already in !study! and will be replaced:
  for %%f in (%outputs%) do if exist "%study%\%%f" echo   !study!\%%f
  for /f "delims=" %%f in ('dir /b "%study%\sonwi\sonw1*.txt" 2^>nul') do echo   !study!\sonwi\%%f
  if exist "%study%\bands\" echo   !study!\bands\ and what it holds
  set "answer="
  set /p "answer=Replace them? [y/N] "
  if /i not "!answer!"=="y" (
    echo Nothing was changed.
    set "status=0"
    goto :finish
  )
  echo.
)

if not exist "%study%\sonwi\" mkdir "%study%\sonwi" 2>nul
copy /y "%here%examples\hall\rec.txt" "%study%\rec.txt" >nul 2>&1
if errorlevel 1 goto :copy_refused
copy /y "%here%examples\hall\brief.toml" "%study%\brief.toml" >nul 2>&1
if errorlevel 1 goto :copy_refused

call :run "%study%" hallmesh
if errorlevel 1 goto :failed
call :run "%study%" imagesource --seats %seats%
if errorlevel 1 goto :failed
call :run "%study%" treatsel
if errorlevel 1 goto :failed
call :run "%study%" treatplan
if errorlevel 1 goto :failed
call :run "%study%" hallview
if errorlevel 1 goto :failed

rem The brief's run in bands\, with a copy of the mesh and the seats.
if exist "%study%\bands\" rmdir /s /q "%study%\bands"
mkdir "%study%\bands\sonwi" 2>nul
copy /y "%study%\model.fre" "%study%\bands\model.fre" >nul 2>&1
if errorlevel 1 goto :copy_refused
copy /y "%study%\sonwi\*" "%study%\bands\sonwi\" >nul 2>&1
if errorlevel 1 goto :copy_refused
call :run "%study%\bands" treatplan --brief ..\brief.toml
if errorlevel 1 goto :failed
call :run "%study%\bands" hallview
if errorlevel 1 goto :failed

echo.
echo The results, in %study%:
echo   rec.txt            the hall description that hallmesh read
echo   model4.cmd         command macro for the ray tracer
echo   model.fre          mesh file for the ray tracer
echo   sonwi\sonw11.txt to sonwi\sonw1%seats%.txt
echo                      ray-trace result files of %seats% seats, from the stand-in imagesource
echo   ampmod             arrival list of seat 1 (treatsel)
echo   plan.csv           the plan: both winners and the front, every seat's D and C (treatplan)
echo   hallmesh.log, imagesource.log, treatsel.log, treatplan.log, hallview.log
echo                      what each program printed
echo   brief.toml         a design brief: six octave bands, their times, a catalogue of materials
echo   bands\             treatplan for that brief (plan.csv with each surface's material,
echo                      the brief beside it, bands.svg and the other pictures)
echo.
echo treatplan on all %seats% seats:
type "%study%\treatplan.log"
echo.
echo treatplan for the design brief:
type "%study%\bands\treatplan.log"
echo.
echo The pictures are hall.svg, echogram.svg, plan.svg and front.svg in
echo %study%, and bands.svg and the others in %study%\bands:
echo open them in a web browser.
echo report.html in each of the two is the report to print.
set "status=0"
goto :finish

rem Runs one program of this folder with -C FOLDER, its console in
rem FOLDER\<name>.log: call :run FOLDER NAME [ARGUMENT...]
:run
set "folder=%~1"
set "name=%~2"
echo running %name% %3 %4 ...
"%here%%name%.exe" -C "%folder%" %3 %4 > "%folder%\%name%.log" 2>&1
set "code=%errorlevel%"
if not "%code%"=="0" (
  set "failed=%folder%\%name%.log"
  echo %name% ended with status %code%. What it printed, from %folder%\%name%.log:
  type "%folder%\%name%.log"
  exit /b %code%
)
exit /b 0

:copy_refused
echo Copying the example into %study% failed.
call :explain_folder
goto :finish

rem A program that could not open one of its files (F6401) most likely met
rem a folder that cannot be written, or a folder in a file's place.
:failed
findstr /c:"F6401" "%failed%" >nul 2>&1 && call :explain_folder
echo The example stopped there.
goto :finish

:explain_folder
echo Most likely the folder cannot be written, or a folder stands where a
echo file of the example goes. Give another study folder:
echo   run_example.cmd /y FOLDER
echo README.txt says more.
exit /b 0

:finish
if not defined unattended (
  echo.
  pause
)
exit /b %status%
