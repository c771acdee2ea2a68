# Every test, replay and screenshot program links the static libraries below it again, with
# sanitizers and debug information: lld does that several times faster than ld.bfd. Without lld
# the system's linker is used.
option(VDL_LLD "Link with lld when it is installed" ON)
if(VDL_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" VDL_HAVE_LLD)
  if(VDL_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
