# Tests of the file readers and writers.
kelpa_add_test(NAME tin_io_points_tests LABEL tin
  SOURCES
    io/BinPointFileTest.cpp
    io/PlaneShapeFileTest.cpp
    io/TpoPointFileTest.cpp
    io/RingDumpTest.cpp
  LIBS tafoTin)
