@echo off
rem The bundled example hall: its files go to C:\, where the programs read
rem and write them, then hallmesh and treatsel run on them.
copy /y "%~dp0examples\hall\rec.txt" C:\rec.txt >nul
if not exist C:\sonwi mkdir C:\sonwi
copy /y "%~dp0examples\hall\sonwi\sonw11.txt" C:\sonwi\sonw11.txt >nul
"%~dp0hallmesh.exe"
if errorlevel 1 exit /b 1
"%~dp0treatsel.exe"
if errorlevel 1 exit /b 1
echo The macro, the mesh file and the arrival list are C:\model4.cmd, C:\model.fre and C:\ampmod.
