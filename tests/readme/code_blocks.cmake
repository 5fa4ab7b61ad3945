# What the README and docs/writing-a-game.md show of examples/, read the same
# way by both checks. Semicolons become <semicolon>, so that a text stays one
# list item (the comparisons do not care which mark it is).

# zorv_c_blocks(<file> <var>): the text of every ```c block of <file>, each
# ending in a newline, as the example files do.
function(zorv_c_blocks file var)
  file(READ ${file} rest)
  set(blocks "")
  while(rest MATCHES "```c\n")
    string(FIND "${rest}" "```c\n" at)
    math(EXPR at "${at} + 5")
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\n```" end)
    if(end EQUAL -1)
      message(FATAL_ERROR "${file}: a ```c block that never ends")
    endif()
    math(EXPR len "${end} + 1")
    string(SUBSTRING "${rest}" 0 ${len} block)
    string(SUBSTRING "${rest}" ${len} -1 rest)
    string(REPLACE ";" "<semicolon>" block "${block}")
    list(APPEND blocks "${block}")
  endwhile()
  set(${var} "${blocks}" PARENT_SCOPE)
endfunction()

# zorv_example_text(<file> <var>): an example as a page shows it, without the
# reference's snippet markers (lines of their own such as `//! [draw]`).
function(zorv_example_text file var)
  file(READ ${file} body)
  string(REGEX REPLACE "[ ]*//! \\[[a-z_]+\\]\n" "" body "${body}")
  string(REPLACE ";" "<semicolon>" body "${body}")
  set(${var} "${body}" PARENT_SCOPE)
endfunction()
