# The hardening every Debian package is built with, for every target of the
# build: a strong stack protector and stack-clash probes, checked buffer sizes in
# the C library's string and memory calls (not where the sanitizers watch them,
# nor without optimisation, where they do nothing), control-flow protection, a
# position-independent executable, and the relocations resolved at start and then
# made read-only. A flag that the compiler lacks for its target (control-flow
# protection is x86's, branch protection ARM's) is left out.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "KORVALT_HAS${flag}" has_flag)
  # As an error, the warning of a compiler (clang) that takes a flag and ignores it.
  set(CMAKE_REQUIRED_FLAGS -Werror)
  check_cxx_compiler_flag(${flag} ${has_flag})
  unset(CMAKE_REQUIRED_FLAGS)
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()

if(NOT KORVALT_SANITIZE)
  # -U first: some compilers define their own level already.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# The program's logic is a static library, compiled with -fPIC. Without this flag
# the compiler must allow for any of its functions being replaced by another of the
# same name at load time, and so calls even the smallest ones in their own file
# instead of inlining them. The library is only ever linked into executables.
check_cxx_compiler_flag(-fno-semantic-interposition KORVALT_HAS_NO_SEMANTIC_INTERPOSITION)
if(KORVALT_HAS_NO_SEMANTIC_INTERPOSITION)
  add_compile_options(-fno-semantic-interposition)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
