# Writes one program's freedesktop entry at install time. Included by the install code of
# qav_add_program with QAV_ENTRY_FILE, QAV_ENTRY_NAME, QAV_ENTRY_COMMENT, QAV_ENTRY_PROGRAM
# (the installed program's full path), QAV_ENTRY_FIELD (a field code such as %f, or empty),
# QAV_ENTRY_MIME (MimeType value, or empty) and QAV_ENTRY_NODISPLAY (true/false) set.

# One Exec argument as the desktop-entry format wants it: in double quotes when it holds a
# reserved character, with ", `, $ and \ escaped inside; % doubled; then the value escapes
# of every string (\ as \\, line breaks and tabs as \n, \r, \t).
function(qav_desktop_exec_argument out argument)
  string(REPLACE "%" "%%" arg "${argument}")
  string(REGEX MATCH "[ \t\n\"'\\\\><~|&;$*?#()`]" reserved "${arg}")
  if(NOT "${reserved}" STREQUAL "" OR "${arg}" STREQUAL "")
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    set(arg "\"${arg}\"")
  endif()
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "\n" "\\n" arg "${arg}")
  string(REPLACE "\r" "\\r" arg "${arg}")
  string(REPLACE "\t" "\\t" arg "${arg}")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

qav_desktop_exec_argument(exec "${QAV_ENTRY_PROGRAM}")
if(QAV_ENTRY_FIELD)
  string(APPEND exec " ${QAV_ENTRY_FIELD}")
endif()
set(text "[Desktop Entry]\nType=Application\nName=${QAV_ENTRY_NAME}\nComment=${QAV_ENTRY_COMMENT}\n")
string(APPEND text "Exec=${exec}\nIcon=qavimor\nCategories=Office;Calendar;\nTerminal=false\n")
if(QAV_ENTRY_MIME)
  string(APPEND text "MimeType=${QAV_ENTRY_MIME};\n")
endif()
if(QAV_ENTRY_NODISPLAY)
  string(APPEND text "NoDisplay=true\n")
endif()
get_filename_component(dir "${QAV_ENTRY_FILE}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${QAV_ENTRY_FILE}" "${text}")
message(STATUS "Installing: ${QAV_ENTRY_FILE}")
