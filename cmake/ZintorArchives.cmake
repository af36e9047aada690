# zintor_prefer_archives(<prefix>)
# Points the imported target PkgConfig::<prefix> (from pkg_check_modules)
# at the static archives of the package and of everything it needs by
# `pkg-config --static`, when every one of them is installed (Debian's -dev
# packages ship them); otherwise it stays on the shared libraries. Sets
# <prefix>_ARCHIVES to TRUE or FALSE in the caller's scope.
#
# Why: a short headless render spends most of its start-up in the dynamic
# loader, and a shared C++ library costs more than its loading: its symbol
# relocations, and, built position-independent, an indirect call for every
# call between its own functions. Sanitizer and fuzz builds keep the shared
# libraries (their runtimes expect to interpose them).
function(zintor_prefer_archives prefix)
  set(${prefix}_ARCHIVES FALSE PARENT_SCOPE)
  if(ZINTOR_SANITIZE OR ZINTOR_TSAN OR ZINTOR_FUZZ OR NOT ZINTOR_ARCHIVES)
    return()
  endif()
  set(archives)
  foreach(name IN LISTS ${prefix}_STATIC_LIBRARIES)
    # The C library's parts stay shared, as every program has them.
    if(name MATCHES "^(c|m|dl|rt|pthread)$")
      list(APPEND archives ${name})
      continue()
    endif()
    find_library(ZINTOR_ARCHIVE_${name} NAMES lib${name}.a HINTS ${${prefix}_STATIC_LIBRARY_DIRS})
    if(NOT ZINTOR_ARCHIVE_${name})
      message(STATUS "${prefix}: no lib${name}.a, linking the shared libraries")
      return()
    endif()
    list(APPEND archives ${ZINTOR_ARCHIVE_${name}})
  endforeach()
  list(REMOVE_DUPLICATES archives)
  set_property(TARGET PkgConfig::${prefix} PROPERTY INTERFACE_LINK_LIBRARIES "${archives}")
  set(${prefix}_ARCHIVES TRUE PARENT_SCOPE)
endfunction()
