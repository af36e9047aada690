# zintor_library(<folder> DEPS <targets...> [EXCLUDE <files...>])
# Builds every .cpp in the folder into the static library zintor_<folder>,
# except the EXCLUDE files (a folder whose files sit on two layers builds
# the upper ones into a second library of its own).
# Static libraries may depend on each other in a cycle (the model and the
# engine do); CMake repeats them on the link line.
function(zintor_library folder)
  cmake_parse_arguments(ZL "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ZL_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/zintor_${folder}_empty.cpp)
    if(NOT EXISTS ${placeholder})
      file(WRITE ${placeholder} "// this folder has no sources yet\n")
    endif()
    set(sources ${placeholder})
  endif()
  add_library(zintor_${folder} STATIC ${sources})
  target_include_directories(zintor_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(zintor_${folder} PUBLIC ${ZL_DEPS})
  set_target_properties(zintor_${folder} PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)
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
