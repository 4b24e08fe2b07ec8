# Tests of the file readers and writers.
kelpa_add_test(NAME tin_io_points_tests LABEL tin
  SOURCES
    io/BinPointFileTest.cpp
    io/PlaneShapeFileTest.cpp
    io/TpoPointFileTest.cpp
    io/RingDumpTest.cpp
  LIBS tafoTin tafoTinTestSupport)
kelpa_add_test(NAME tin_io_tin_tests LABEL tin
  SOURCES
    io/TinArchiveTest.cpp
    io/StlFileTest.cpp
    io/TextTinDumpTest.cpp
    io/DamagedFilesTest.cpp
  LIBS tafoTin tafoTinTestSupport)
