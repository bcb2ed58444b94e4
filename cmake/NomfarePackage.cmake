# The libraries as an installable CMake package: `cmake --install` puts the headers, the static
# libraries of the package layers (see nomfare_install_module) and the package files under the
# prefix, and a consumer writes
#   find_package(Nomfare 0.2 REQUIRED COMPONENTS navigation gm)
#   target_link_libraries(mygame PRIVATE Nomfare::navigation Nomfare::gm)
# Each component is one library target; its link dependencies come along with it.
include(CMakePackageConfigHelpers)

# Called once at the end of the top-level CMakeLists.txt, after every module is declared.
function(nomfare_define_package)
  if(NOT NOMFARE_INSTALL)
    return()
  endif()
  set(dest ${CMAKE_INSTALL_LIBDIR}/cmake/Nomfare)
  install(TARGETS nomfare_bullet EXPORT NomfareTargets)
  install(EXPORT NomfareTargets NAMESPACE Nomfare:: DESTINATION ${dest})
  get_property(NOMFARE_COMPONENTS GLOBAL PROPERTY NOMFARE_PACKAGE_COMPONENTS)
  list(SORT NOMFARE_COMPONENTS)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/NomfareConfig.cmake.in
    ${PROJECT_BINARY_DIR}/NomfareConfig.cmake INSTALL_DESTINATION ${dest})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/NomfareConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/NomfareConfig.cmake ${PROJECT_BINARY_DIR}/NomfareConfigVersion.cmake
    DESTINATION ${dest})
endfunction()
