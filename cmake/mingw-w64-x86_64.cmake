# Cross-build for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64-posix: the
# posix-thread compilers, which std::thread needs). Linked statically, so numkit.exe runs alone.
#
# NUMKIT_MINGW_STAGING: a folder of libraries built with this same toolchain (GoogleTest for
# the Windows tests); find_package only looks there when it is one of the find roots.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(NUMKIT_MINGW_STAGING)
  list(APPEND CMAKE_FIND_ROOT_PATH ${NUMKIT_MINGW_STAGING})
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NUMKIT_MINGW_STAGING)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config would otherwise offer the Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/x86_64-w64-mingw32/lib/pkgconfig)

# Without -static the exe needs libstdc++, libgcc and winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Test programs run under wine (gtest_discover_tests lists them at build time).
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
