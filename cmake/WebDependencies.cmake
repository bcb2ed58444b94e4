# The third-party libraries of the browser build, under the same target names the desktop build
# gets from the distribution (cmake/Dependencies.cmake), so the modules' CMakeLists.txt files do
# not change between platforms.
#
# SDL2, Bullet and SQLite are compiled with emscripten by scripts/setup-web.sh into a cache folder
# outside the repository, named here by NOMFARE_WEB_PREFIX. The header-only libraries (glm,
# nlohmann/json, fmt, CLI11, stb) are the distribution's own headers, reached through a folder of
# links in the build tree: the distribution's include folder as a whole would put the desktop C
# library's headers in front of emscripten's.
set(NOMFARE_WEB_PREFIX "$ENV{NOMFARE_WEB_PREFIX}" CACHE STRING
    "Install folders of the emscripten-built SDL2, Bullet and SQLite (written by scripts/setup-web.sh)")

# nomfare_web_prefix(<variable> <file>): the folder of NOMFARE_WEB_PREFIX that holds lib/<file>.
function(nomfare_web_prefix variable file)
  foreach(prefix ${NOMFARE_WEB_PREFIX})
    if(EXISTS ${prefix}/lib/${file})
      set(${variable} ${prefix} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "No emscripten-built lib/${file} in '${NOMFARE_WEB_PREFIX}': run "
                      "scripts/setup-web.sh and source the env.sh it prints")
endfunction()
nomfare_web_prefix(sdl2_prefix libSDL2.a)
nomfare_web_prefix(bullet_prefix libBulletDynamics.a)
nomfare_web_prefix(sqlite_prefix libsqlite3.a)

set(NOMFARE_HOST_INCLUDE "/usr/include" CACHE PATH "The distribution's header folder (header-only libraries)")
set(shim ${PROJECT_BINARY_DIR}/third-party-include)
file(MAKE_DIRECTORY ${shim})
foreach(folder glm nlohmann fmt CLI)
  if(NOT EXISTS ${NOMFARE_HOST_INCLUDE}/${folder})
    message(FATAL_ERROR "${NOMFARE_HOST_INCLUDE}/${folder} is missing: run scripts/setup-web.sh")
  endif()
  file(CREATE_LINK ${NOMFARE_HOST_INCLUDE}/${folder} ${shim}/${folder} SYMBOLIC)
endforeach()
file(CREATE_LINK ${NOMFARE_HOST_INCLUDE}/stb ${shim}/stb SYMBOLIC)

function(nomfare_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${shim} ${ARGN})
endfunction()

nomfare_web_interface(glm::glm)
target_compile_definitions(glm::glm INTERFACE GLM_FORCE_SILENT_WARNINGS)
nomfare_web_interface(nlohmann_json::nlohmann_json)
nomfare_web_interface(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY=1)
nomfare_web_interface(CLI11::CLI11)
nomfare_web_interface(Threads::Threads)
# WebGL 2 is OpenGL ES 3.0; emscripten's own headers and library provide it.
nomfare_web_interface(PkgConfig::GLES)

# stb's image writer is a header with its implementation behind a switch (a library on desktop).
set(stb_impl ${PROJECT_BINARY_DIR}/stb_image_write.c)
file(CONFIGURE OUTPUT ${stb_impl} CONTENT
     "// The image writer's implementation, from the distribution's header.\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(nomfare_stb STATIC ${stb_impl})
target_include_directories(nomfare_stb SYSTEM PUBLIC ${shim}/stb)
target_compile_options(nomfare_stb PRIVATE -w)
set_target_properties(nomfare_stb PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
add_library(PkgConfig::STB ALIAS nomfare_stb)

add_library(nomfare_web_sdl2 INTERFACE)
target_include_directories(nomfare_web_sdl2 SYSTEM INTERFACE ${sdl2_prefix}/include)
target_link_libraries(nomfare_web_sdl2 INTERFACE ${sdl2_prefix}/lib/libSDL2.a)
# SDL's audio and timers call these JavaScript helpers of emscripten's library, which its own SDL
# port would ask for.
# port would ask for. (In a file: a shell would take the names' "$" for its own.)
set(sdl_js_functions ${PROJECT_BINARY_DIR}/sdl-js-functions.json)
file(CONFIGURE OUTPUT ${sdl_js_functions} CONTENT "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(nomfare_web_sdl2 INTERFACE "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${sdl_js_functions}")
set(NOMFARE_SDL2 nomfare_web_sdl2)

add_library(nomfare_bullet INTERFACE)
target_include_directories(nomfare_bullet SYSTEM INTERFACE ${bullet_prefix}/include/bullet)
foreach(lib BulletDynamics BulletCollision LinearMath)
  target_link_libraries(nomfare_bullet INTERFACE ${bullet_prefix}/lib/lib${lib}.a)
endforeach()

nomfare_web_interface(SQLite::SQLite3 ${sqlite_prefix}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${sqlite_prefix}/lib/libsqlite3.a)

# clang 14 warns of its own coroutine header being experimental (the one this library has), and of
# overloads hiding virtual functions, which g++ leaves out of -Wall and the code uses on purpose
# (a component's Update(delta) beside the frame hook Update()).
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-overloaded-virtual)

# C++ exceptions on (the JSON reader and the storage report errors with them), in emscripten's
# JavaScript-assisted form: the browser loop leaves main() by a JavaScript exception, which must
# pass the C++ frames without running their destructors (the world on main's stack lives on), and
# WebAssembly's own exceptions would run them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# What a browser cannot have: the local service (sockets, threads, TLS keys), the desktop tools.
set(NOMFARE_SKIP_FOLDERS gm/service app/demo app/nomfare-gm-service)
