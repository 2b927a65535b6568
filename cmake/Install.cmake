# `cmake --install`: the module where COB_LIBRARY_PATH can name its folder,
# the copybook where cobc -I or COB_COPY_DIR can name its folder, and the
# layout header for C and C++ readers of the area.
#
#   <prefix>/<libdir>/zorivel/ZORIVEL.so
#   <prefix>/<datadir>/zorivel/copy/COMMONMEMORY.cpy
#   <prefix>/<includedir>/zorivel/commonmemory.h

include(GNUInstallDirs)

set(ZORIVEL_INSTALL_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/zorivel")
set(ZORIVEL_INSTALL_COPY_DIR "${CMAKE_INSTALL_DATADIR}/zorivel/copy")
set(ZORIVEL_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/zorivel")

install(TARGETS ZORIVEL LIBRARY DESTINATION "${ZORIVEL_INSTALL_MODULE_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/copy/COMMONMEMORY.cpy"
        DESTINATION "${ZORIVEL_INSTALL_COPY_DIR}")
install(FILES "${PROJECT_SOURCE_DIR}/area/commonmemory.h"
        DESTINATION "${ZORIVEL_INSTALL_INCLUDE_DIR}")
