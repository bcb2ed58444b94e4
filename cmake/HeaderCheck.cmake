# Every header compiles on its own. The shared precompiled headers are forced into every file of
# the normal build, so a header that forgets an include of the standard library or of a
# third-party library would go unnoticed there. With -DNOMFARE_HEADER_CHECK=ON each module gets an
# object library "<module>_header_check" with one translation unit per header, holding nothing
# but that include, compiled without the precompiled headers and with the module's own include
# paths and dependencies. The target "header_check" builds them all; it compiles no module source,
# so the check costs only the headers. The target "package_header_check" builds only the headers of
# the installed libraries (the package layers), which a consumer includes one by one in its own
# build without our precompiled headers; it is the one CI builds, as the game's own headers cost
# as much again and are only ever included from within this tree.
option(NOMFARE_HEADER_CHECK "Compile every module header alone (target header_check)" OFF)

if(NOMFARE_HEADER_CHECK)
  add_custom_target(header_check)
  add_custom_target(package_header_check)
endif()

# nomfare_check_headers(<target> <folder>): the headers of <folder>, with the include paths and
# dependencies of <target>. Modules call it themselves; a folder of headers outside a module (or
# a program's library) calls it from its CMakeLists.txt.
function(nomfare_check_headers name dir)
  if(NOT NOMFARE_HEADER_CHECK)
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT headers)
    return()
  endif()
  set(units)
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    string(MAKE_C_IDENTIFIER ${rel} id)
    set(unit ${PROJECT_BINARY_DIR}/header_check/${id}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${rel}\"\n")
    list(APPEND units ${unit})
  endforeach()
  file(RELATIVE_PATH reldir ${PROJECT_SOURCE_DIR} ${dir})
  string(MAKE_C_IDENTIFIER "${reldir}" check)
  set(check ${check}_header_check)
  add_library(${check} OBJECT ${units})
  target_link_libraries(${check} PRIVATE ${name})
  set_target_properties(${check} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
  add_dependencies(header_check ${check})
  string(REGEX REPLACE "/.*" "" layer "${reldir}")
  if(layer IN_LIST NOMFARE_PACKAGE_LAYERS)
    add_dependencies(package_header_check ${check})
  endif()
endfunction()
