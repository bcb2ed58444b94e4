# Links with mold where it is installed (scripts/setup.sh installs it): linking the test programs
# takes a fraction of the time the default linker needs. Falls back to the default linker.
option(NOMFARE_FAST_LINKER "Link with mold when it is available" ON)
if(NOMFARE_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=mold NOMFARE_HAVE_MOLD)
  if(NOMFARE_HAVE_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
