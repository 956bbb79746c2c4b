# The linker: lld when the compiler can use it. The sanitizer build's test programs carry hundreds of
# megabytes of instrumentation data each, which lld links in about a third of the default linker's time.
option(QUINDAREX_LLD "Link with lld when it is installed" ON)
if(QUINDAREX_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QX_HAVE_LLD)
  if(QX_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
