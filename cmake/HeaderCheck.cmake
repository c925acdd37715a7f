# Every header compiles alone: with MV_CHECK_HEADERS=ON each header of src/, tools/, tests/ and
# bench/ gets a translation unit of its own that includes nothing but it, compiled with the
# flags and include folders of the targets of its folder, without the shared precompiled
# header and outside any unity batch. Both of those let a file use what an earlier header of
# its batch or the precompiled header brought, so a header that forgets an include of its own
# builds until it is included first somewhere else. CI turns it on (scripts/build.sh passes
# CHECK_HEADERS); the units are compiled with the rest of the build, through ccache.
option(MV_CHECK_HEADERS "Compile every header alone in a translation unit of its own" OFF)

# The folders whose headers must compile alone; fuzz/ is built only with its own flags.
set(_mv_checked_roots src tools tests bench)

# True in OUT when PATH lies under one of the checked roots of the source tree.
function(_mv_in_checked_roots out path)
  foreach(root ${_mv_checked_roots})
    string(FIND "${path}" "${PROJECT_SOURCE_DIR}/${root}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# mv_check_headers(): called once at the end of the top CMakeLists, when every target exists.
# A folder's headers are those in the sources of its targets (the core's sub-folders are
# sources of the core's one library) and those lying in it; they are compiled with everything
# the folder's targets compile with: their include folders, macros and options, and what the
# libraries they link hand on. A header that no folder's targets reach is an error: it would
# go unchecked.
function(mv_check_headers)
  if(NOT MV_CHECK_HEADERS)
    return()
  endif()
  set(_claimed)
  set(_dirs ${PROJECT_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs d)
    get_property(_sub DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    _mv_in_checked_roots(_checked "${d}/")
    if(NOT _checked)
      continue()
    endif()
    get_property(_all DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    set(_targets)
    set(_headers)
    foreach(t ${_all})
      get_target_property(_type ${t} TYPE)
      if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
         OR t MATCHES "^mv_pch_")
        continue()
      endif()
      list(APPEND _targets ${t})
      get_target_property(_srcs ${t} SOURCES)
      foreach(s ${_srcs})
        if(s MATCHES "\\.h$" AND NOT s MATCHES "^\\$<")
          get_filename_component(s ${s} ABSOLUTE BASE_DIR ${d})
          list(APPEND _headers ${s})
        endif()
      endforeach()
    endforeach()
    if(NOT _targets)
      continue()
    endif()
    file(GLOB _here CONFIGURE_DEPENDS ${d}/*.h)
    list(APPEND _headers ${_here})
    list(REMOVE_DUPLICATES _headers)
    list(REMOVE_ITEM _headers ${_claimed} "")
    set(_units)
    foreach(h ${_headers})
      _mv_in_checked_roots(_checked "${h}")
      if(NOT _checked)
        continue()
      endif()
      list(APPEND _claimed ${h})
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${h})
      set(_unit ${CMAKE_BINARY_DIR}/header-check/${_rel}.cpp)
      file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${h}\"\n")
      list(APPEND _units ${_unit})
    endforeach()
    if(NOT _units)
      continue()
    endif()
    file(RELATIVE_PATH _name ${PROJECT_SOURCE_DIR} ${d})
    string(MAKE_C_IDENTIFIER "mv_headers_${_name}" _check)
    add_library(${_check} OBJECT ${_units})
    set_target_properties(${_check} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF DISABLE_PRECOMPILE_HEADERS ON)
    # Read through generator expressions, the targets' properties come whole: with what their
    # links hand on, the libraries found in their own folders included (those are not visible
    # from here by name). Qt asks for position-independent code of everything that uses it.
    set_target_properties(${_check} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    foreach(t ${_targets})
      target_include_directories(${_check} PRIVATE $<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>)
      target_compile_definitions(${_check} PRIVATE $<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>)
      target_compile_options(${_check} PRIVATE $<TARGET_PROPERTY:${t},COMPILE_OPTIONS>)
    endforeach()
  endwhile()

  set(_missed)
  foreach(root ${_mv_checked_roots})
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${root}/*.h)
    foreach(h ${_found})
      if(NOT h IN_LIST _claimed)
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${h})
        list(APPEND _missed ${_rel})
      endif()
    endforeach()
  endforeach()
  if(_missed)
    string(REPLACE ";" "\n  " _missed "${_missed}")
    message(FATAL_ERROR "MV_CHECK_HEADERS: no target's folder holds these headers, so none compiles them alone:\n  "
                        "${_missed}\nlist each among the sources of the target that uses it")
  endif()
endfunction()
