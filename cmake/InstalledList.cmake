# Run last at install time: writes the list of every file this install put in place, this list
# included, into the program directory as install_manifest.txt. `mofune.sh uninstall` removes
# what it names, so it works without the build tree. The paths are the installed ones (without
# DESTDIR, like the manifest's). Needs MOFUNE_PROGRAM_DIR (relative to the prefix, or absolute).
set(mofune_dir "${MOFUNE_PROGRAM_DIR}")
if(NOT IS_ABSOLUTE "${mofune_dir}")
  set(mofune_dir "${CMAKE_INSTALL_PREFIX}/${mofune_dir}")
endif()
set(mofune_list "${mofune_dir}/install_manifest.txt")
message(STATUS "Installing: $ENV{DESTDIR}${mofune_list}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${mofune_list}")
list(REMOVE_DUPLICATES CMAKE_INSTALL_MANIFEST_FILES)
list(JOIN CMAKE_INSTALL_MANIFEST_FILES "\n" mofune_lines)
file(WRITE "$ENV{DESTDIR}${mofune_list}" "${mofune_lines}\n")
