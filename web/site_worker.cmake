# SPDX-License-Identifier: MIT
# Writes the site's service worker (site/sw.js.in): the list of the site's
# files and a hash of their contents, which names its cache.
#   cmake -DSITE=<site folder> -DFILES=<a,b,...> -DIN=<sw.js.in> -DOUT=<sw.js> -P site_worker.cmake
string(REPLACE "," ";" files "${FILES}")
set(hashes "")
set(QV_SITE_FILES "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND hashes "${f} ${hash}\n")
  string(APPEND QV_SITE_FILES ", '${f}'")
endforeach()
file(READ ${IN} template)
string(SHA256 all "${hashes}${template}")
string(SUBSTRING ${all} 0 16 QV_SITE_HASH)
configure_file(${IN} ${OUT} @ONLY)
