# cmake -DSCDOC=... -DGZIP=... -DDATE=EPOCH -DSOURCE=PAGE.scd -DPAGE=PAGE -P WritePage.cmake
# One manual page: scdoc writes PAGE from SOURCE, dated DATE (seconds since
# 1970, which scdoc takes from SOURCE_DATE_EPOCH), and gzip -9n compresses it
# into PAGE.gz without a name or time of its own. PAGE is kept for the tests.
set(ENV{SOURCE_DATE_EPOCH} ${DATE})
execute_process(COMMAND ${SCDOC} INPUT_FILE ${SOURCE} OUTPUT_FILE ${PAGE}.new ERROR_VARIABLE problem
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE}.new)
  message(FATAL_ERROR "scdoc cannot write the manual page from ${SOURCE}: ${problem}")
endif()
# scdoc turns hyphenation off before the title, whose macro turns it back on:
# the page turns it off again after the title, as asciidoctor's pages do, and
# (with groff) breaks no line after a hyphen, so that no option, file or page
# name (--no-reply, ledscreen-sim(1)) is split over two lines.
file(READ ${PAGE}.new page)
string(REGEX MATCH "\n\\.TH [^\n]*\n" title "${page}")
if(NOT title)
  message(FATAL_ERROR "scdoc wrote no title line into ${PAGE}")
endif()
set(after [[.nh
.if \n(.g .cflags 0 -
]])
string(REPLACE "${title}" "${title}${after}" page "${page}")
file(WRITE ${PAGE} "${page}")
file(REMOVE ${PAGE}.new)
execute_process(COMMAND ${GZIP} -9nc INPUT_FILE ${PAGE} OUTPUT_FILE ${PAGE}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE}.gz)
  message(FATAL_ERROR "gzip cannot compress ${PAGE}")
endif()
