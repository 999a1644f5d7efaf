# Writes the desktop entry `dst` from `src` with Exec set to the program at `program`, quoted as
# the Desktop Entry Specification asks (", `, $ and \ take a backslash, then the string rule of the
# file doubles every backslash; % is doubled). Used at configure time for the build tree and at
# install time, when the real prefix is known.
function(mofune_write_desktop_entry src dst program)
  set(exec "${program}")
  foreach(c "\\" "\"" "`" "$")
    string(REPLACE "${c}" "\\${c}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  file(READ "${src}" entry)
  string(REGEX REPLACE "\nExec=[^\n]*" "\nExec=\"${exec}\"" entry "${entry}")
  file(WRITE "${dst}" "${entry}")
endfunction()
