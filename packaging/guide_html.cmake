# One page of the user guide from Markdown to HTML (cmake -P): CMARK, IN (docs/guide/PAGE.md), OUT.
# The pages link to each other as PAGE.md, which the installed copy names PAGE.html.
file(READ "${IN}" markdown)
string(REGEX MATCH "^# ([^\n]*)" heading "${markdown}")
set(title "${CMAKE_MATCH_1}")
execute_process(COMMAND "${CMARK}" --extension table --to html INPUT_FILE "${IN}"
                OUTPUT_VARIABLE body RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmark-gfm failed on ${IN}")
endif()
# Headings get the ids the pages' links use (as the repository's web view makes them): the text in
# lower case, blanks as "-", ASCII punctuation other than "-" and "_" left out.
string(REGEX MATCHALL "<h[1-6]>[^\n]*</h[1-6]>" headings "${body}")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "<[^>]*>" "" anchor "${heading}")
  string(TOLOWER "${anchor}" anchor)
  string(REPLACE " " "-" anchor "${anchor}")
  string(REGEX REPLACE "[!-,./:-@[-^`{-~]" "" anchor "${anchor}")
  string(REGEX REPLACE "^<h([1-6])>" "<h\\1 id=\"${anchor}\">" with_id "${heading}")
  string(REPLACE "${heading}" "${with_id}" body "${body}")
endforeach()
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md#" "href=\"\\1.html#" body "${body}")
string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md\"" "href=\"\\1.html\"" body "${body}")
file(WRITE "${OUT}" "<!DOCTYPE html>
<html lang=\"zh-CN\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title} - VXPrint</title>
<style>
body { font-family: sans-serif; max-width: 60em; margin: 1em auto; padding: 0 1em; line-height: 1.6; color: #222; }
img { max-width: 100%; border: 1px solid #ccc; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; vertical-align: top; }
th { background: #f0f0f0; }
code, pre { background: #f5f5f5; font-family: monospace; }
pre { padding: 0.6em; overflow-x: auto; }
</style>
</head>
<body>
${body}</body>
</html>
")
