# File readers and writers of tafoTin (tin::io).
target_sources(tafoTin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/IoSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BinPointFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BinPlaneShapeFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TpoPointFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextPoint2DIRingExporter.cpp
)
target_sources(tafoTin PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TinArchive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StlFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextTinExporter.cpp
)
