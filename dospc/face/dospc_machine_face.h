// Included by every header of the emulated PC's machine face (power-on, host,
// script, clock, the drivers' and the BIOS's machine side). This folder is on
// the include path of the machine face's users only (main.cpp files, tests,
// benchmarks, fuzz targets), so a program or toolkit library, which links the
// run-time face alone, fails to compile when it names a machine-face header.
#pragma once
