# zorivel_link_libcob(TARGET PRIVATE|PUBLIC): TARGET links libcob (and takes
# its headers), as GnuCOBOL::libcob gives it, but on Windows through a copy
# of the import library under one relative name.
#
# ld's PE script orders the import tables by the import libraries' file
# names (SORT(*)(.idata$2)): through its absolute name libcob's imports would
# come before KERNEL32's or after them as the GnuCOBOL prefix's folder sorts
# against /usr, and a shipped DLL or program would differ between builds
# against prefixes in other folders. The copy is <build>/import/libcob.dll.a,
# named relative to the folder the link runs in: the target's own with the
# Makefile generators, the build's with Ninja. With PUBLIC the targets that
# link TARGET must be in TARGET's folder.
function(zorivel_link_libcob target scope)
  if(NOT WIN32)
    target_link_libraries(${target} ${scope} GnuCOBOL::libcob)
    return()
  endif()
  set(import "${PROJECT_BINARY_DIR}/import")
  file(MAKE_DIRECTORY "${import}")
  file(COPY_FILE "${GnuCOBOL_LIBRARY}" "${import}/libcob.dll.a" ONLY_IF_DIFFERENT)
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(link_dir "${CMAKE_BINARY_DIR}")
  else()
    get_target_property(link_dir ${target} BINARY_DIR)
  endif()
  file(RELATIVE_PATH import "${link_dir}" "${import}")
  target_link_options(${target} ${scope} "-L${import}")
  target_link_libraries(${target} ${scope} -l:libcob.dll.a)
  target_include_directories(${target} ${scope} $<TARGET_PROPERTY:GnuCOBOL::libcob,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
