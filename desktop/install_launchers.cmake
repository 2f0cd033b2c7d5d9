# Run by `cmake --install` after the program is in place: the command bin/wendle, a link to the
# program, and the desktop entry, whose Exec names that command by its absolute path (the desktop
# drops an entry whose program it cannot find, and the prefix's bin folder need not be on PATH).
# Paths are those of the installed system; DESTDIR, when set, only says where the files are put.

# The folder under the prefix (a relative folder is taken under it).
function(wendle_installed_folder folder out)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The path as one quoted argument of an Exec line: the quoting rule escapes ", `, $ and \, the
# rule of string values then doubles every \, and % is written %%. No line break can be written.
function(wendle_exec_argument path out)
  if(path MATCHES "[\r\n]")
    message(FATAL_ERROR "a desktop entry cannot name a program whose path holds a line break: ${path}")
  endif()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${path}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  string(REPLACE "%" "%%" quoted "${quoted}")
  set(${out} "\"${quoted}\"" PARENT_SCOPE)
endfunction()

# Recorded as CMake records what it installs (install_manifest.txt).
macro(wendle_installed file)
  message(STATUS "Installing: ${file}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")
endmacro()

wendle_installed_folder("${wendle_program_folder}" program_folder)
wendle_installed_folder("${wendle_bin_folder}" bin_folder)
wendle_installed_folder("${wendle_data_folder}" data_folder)

# A relative link, so that it holds wherever DESTDIR puts the tree.
file(RELATIVE_PATH program_from_bin "${bin_folder}" "${program_folder}/wendle")
set(command "$ENV{DESTDIR}${bin_folder}/wendle")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin_folder}")
file(CREATE_LINK "${program_from_bin}" "${command}" SYMBOLIC)
wendle_installed("${command}")

wendle_exec_argument("${bin_folder}/wendle" WENDLE_EXEC)
set(entry "$ENV{DESTDIR}${data_folder}/applications/com.velmora.orvane.wendle.desktop")
configure_file("${wendle_desktop_template}" "${entry}" @ONLY)
wendle_installed("${entry}")
