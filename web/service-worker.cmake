# Writes FOLDER/service-worker.js from TEMPLATE once the page's files are
# built: its cache is named after a hash of their contents, and lists them.
# cmake -DFOLDER=... -DTEMPLATE=... -DFILES="a;b" -P service-worker.cmake
set(contents "")
set(FILES_JS "'./'")
foreach(file ${FILES})
  file(SHA256 ${FOLDER}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  string(APPEND FILES_JS ", './${file}'")
endforeach()
string(SHA256 CONTENT_HASH "${contents}")
string(SUBSTRING ${CONTENT_HASH} 0 16 CONTENT_HASH)
set(FILES ${FILES_JS})
configure_file(${TEMPLATE} ${FOLDER}/service-worker.js @ONLY)
