# SPDX-License-Identifier: MIT
# Makes a manual page from its scdoc source (run with cmake -P):
#   -DSCDOC=scdoc -DIN=page.6.scd.in -DOUT=page.6 -DVERSION=2.2 [-DGZIP=gzip]
# With GZIP, also OUT.gz as manual pages are installed.
# The version goes into the page's footer; then the roff is tidied: the
# paragraph marks scdoc puts where no paragraph follows are dropped (man
# viewers and linters would warn about them), and hyphens become minus
# signs, so that options copied from the page work in a shell.
file(READ ${IN} source)
string(REPLACE "@QV_VERSION@" "${VERSION}" source "${source}")
set(scd ${OUT}.scd)
file(WRITE ${scd} "${source}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${scd} OUTPUT_VARIABLE roff ERROR_VARIABLE error RESULT_VARIABLE result)
file(REMOVE ${scd})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scdoc failed on ${IN}: ${error}")
endif()

# A paragraph mark at the end of an indented block belongs after it; one
# right before a heading, another mark, a table or an indented block, or
# right after a heading, starts no paragraph.
string(REGEX REPLACE "\n\\.P\n\\.RE\n" "\n.RE\n.P\n" roff "${roff}")
set(previous "")
while(NOT previous STREQUAL roff)
  set(previous "${roff}")
  string(REGEX REPLACE "\n\\.P\n(\\.(SH|SS|P|TS|RS)[ \n])" "\n\\1" roff "${roff}")
  string(REGEX REPLACE "(\n\\.S[HS] [^\n]*\n)\\.P\n" "\\1" roff "${roff}")
endwhile()
string(REGEX REPLACE "\n\\.P\n*$" "\n" roff "${roff}")

# Hyphens as minus signs, except in the lines of requests and comments.
set(out "")
string(REPLACE ";" "\\;" roff "${roff}")
string(REPLACE "\n" ";" lines "${roff}")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^\\.")
    string(REPLACE "-" "\\-" line "${line}")
  endif()
  string(APPEND out "${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" out "${out}")
file(WRITE ${OUT} "${out}")
if(GZIP)
  execute_process(COMMAND ${GZIP} -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${OUT}")
  endif()
endif()
