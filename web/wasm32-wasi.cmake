# Debian's clang and wasi-libc, for the page's WebAssembly module.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler's checks cannot run a WebAssembly program.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions in the module: a failed allocation traps, and the page
# starts a fresh module.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
