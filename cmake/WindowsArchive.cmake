# The archive a Windows shop installs, made at every build beside the DLL:
#
#   ZORIVEL-<version>-windows-x86_64.zip
#     ZORIVEL-<version>-windows-x86_64/ZORIVEL.dll
#                                     /COMMONMEMORY.cpy
#                                     /commonmemory.h
#                                     /zorivel-inspect.exe
#                                     /libcob-4.dll, libgmp-10.dll (for the inspector)
#                                     /README.txt   (packaging/windows, CR LF)
#
# The inspector is the installed one: it looks for ZORIVEL.dll in its own
# folder when nothing names one.
# The files carry SOURCE_DATE_EPOCH as their time when it is set, else a
# fixed time, so the same DLL gives the same archive. Included by the
# project, it adds the target zorivel_windows_archive, which runs this file
# as a script.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(ZORIVEL_WINDOWS_ARCHIVE_NAME "ZORIVEL-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}")
  set(ZORIVEL_WINDOWS_ARCHIVE "${PROJECT_BINARY_DIR}/${ZORIVEL_WINDOWS_ARCHIVE_NAME}.zip")
  set(_readme "${PROJECT_SOURCE_DIR}/packaging/windows/README.txt")
  file(GLOB _runtime_dlls "${GnuCOBOL_PREFIX}/bin/*.dll")
  set(_files
    "$<TARGET_FILE:ZORIVEL>"
    "${PROJECT_SOURCE_DIR}/copy/COMMONMEMORY.cpy"
    "${PROJECT_SOURCE_DIR}/area/commonmemory.h"
    ${_runtime_dlls})
  add_custom_command(OUTPUT "${ZORIVEL_WINDOWS_ARCHIVE}"
    COMMAND "${CMAKE_COMMAND}" "-DARCHIVE=${ZORIVEL_WINDOWS_ARCHIVE}"
            "-DNAME=${ZORIVEL_WINDOWS_ARCHIVE_NAME}" "-DREADME=${_readme}"
            "-DFILES=${_files}" "-DINSPECTOR=$<TARGET_FILE:zorivel-inspect-installed>"
            "-DSTRIP=${CMAKE_STRIP}"
            -P "${CMAKE_CURRENT_LIST_FILE}"
    DEPENDS ZORIVEL zorivel-inspect-installed ${_files} "${_readme}" "${CMAKE_CURRENT_LIST_FILE}"
    COMMENT "Windows archive ${ZORIVEL_WINDOWS_ARCHIVE_NAME}.zip"
    VERBATIM)
  add_custom_target(zorivel_windows_archive ALL DEPENDS "${ZORIVEL_WINDOWS_ARCHIVE}")
  return()
endif()

get_filename_component(work "${ARCHIVE}" DIRECTORY)
set(work "${work}/windows-archive")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/${NAME}")
set(members "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  file(COPY_FILE "${file}" "${work}/${NAME}/${name}")
  list(APPEND members "${NAME}/${name}")
endforeach()
# The inspector without its debug information (a tenth of the size). strip
# writes the time of SOURCE_DATE_EPOCH, or else the current one, into a PE
# file: 0, as the link wrote it.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0
                        "${STRIP}" --strip-debug -o "${work}/${NAME}/zorivel-inspect.exe" "${INSPECTOR}"
                COMMAND_ERROR_IS_FATAL ANY)
list(APPEND members "${NAME}/zorivel-inspect.exe")
# Notepad and the other tools of a Windows shop expect CR LF.
file(READ "${README}" text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${work}/${NAME}/README.txt" "${text}")
list(APPEND members "${NAME}/README.txt")
list(SORT members)

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%S" UTC)  # SOURCE_DATE_EPOCH's time
else()
  set(mtime "2000-01-01 00:00:00")
endif()
file(REMOVE "${ARCHIVE}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "--mtime=${mtime}" ${members}
                WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
