// The target that owns GoogleTest's precompiled header; every test program
// reuses it (tests/CMakeLists.txt).
