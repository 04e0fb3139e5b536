# cmake -DSRC=<src folder> -P no_launch_globals.cmake: fails, naming the lines, when a source file
# outside src/app declares a variable at namespace scope (at the start of a line) named like a launch
# value (m_...), the scramble key (secret_char) or a start-up choice (g_...).
file(GLOB_RECURSE sources "${SRC}/*.h" "${SRC}/*.cpp")
set(found "")
foreach(file ${sources})
  if(file MATCHES "^${SRC}/app/")
    continue()
  endif()
  file(STRINGS "${file}" lines
       REGEX "^(inline |extern |static )*[A-Za-z_][A-Za-z0-9_:<>, ]* (m_[A-Za-z]+|secret_char|g_[A-Za-z]+)( = [^;]*)?;")
  foreach(line ${lines})
    if(NOT line MATCHES "const")
      string(APPEND found "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Launch values are the session's members, not globals:${found}")
endif()
