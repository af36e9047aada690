# zintor_library(<name> DEPS <targets...>)
# Builds every .cpp of the current folder (not of its sub-folders: each
# sub-folder is a layer, and a library, of its own) into the static library
# zintor_<name>. DEPS are the libraries of the layers below that the folder
# includes; the layers do not form a cycle (see the README's layout), so
# neither do the libraries.
function(zintor_library name)
  cmake_parse_arguments(ZL "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/zintor_${name}_empty.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// this folder has no sources yet\n")
    endif()
    set(sources ${placeholder})
  endif()
  add_library(zintor_${name} STATIC ${sources})
  target_include_directories(zintor_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zintor_${name} PUBLIC ${ZL_DEPS})
endfunction()
# zintor_tests(<folder> LIBS <targets...>)
# Every tests/<folder>/*.cpp becomes its own test program, so that one
# suite that does not build yet does not stop the others.
function(zintor_tests folder)
  cmake_parse_arguments(ZT "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # tests_<folder> builds just this folder's suites (the thread-sanitizer
  # run builds only the threaded ones).
  add_custom_target(tests_${folder})
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    set(target test_${folder}_${stem})
    add_dependencies(tests_${folder} ${target})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ZT_LIBS} zintor_test_support GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 LABELS ${folder})
  endforeach()
endfunction()
