/*
 * umbolib: solver I/O on CGNS calculation files.
 *
 * Calling convention of every entry point:
 *  - all arguments by pointer (by reference), the file handle first;
 *  - the error flag (int, 0 = success) after the value arguments;
 *  - then one length per text argument, in the order of the texts, passed
 *    by value (texts carry no terminator; trailing blanks are ignored);
 *  - text results are filled to their length and padded with blanks;
 *  - arrays are contiguous, the first index fastest, counts and indices
 *    start at 1.
 * A read that fails (missing file, key, group, attribute or solution, wrong
 * size) sets the error flag and leaves every destination unchanged.
 *
 * Example:
 *   int fid, ier, n;
 *   CG_UMBO_OPEN_F2C("Case1.cgn", &mode, &fid, &ier, 9);
 *   CG_UMBO_READ_INTEGER_F2C(&fid, "LYER_NUMBER", &n, &ier, 11);
 */
#ifndef UMBOLIB_UMBOLIB_H
#define UMBOLIB_UMBOLIB_H

#ifdef __cplusplus
extern "C" {
#endif

/* Read-only, read and write. */
#define UMBO_MODE_READ 0
#define UMBO_MODE_MODIFY 2

/* Row limit of the functional reads that take no capacity. */
#define UMBO_UNSIZED_FUNCTIONAL_ROWS 100

/* ---- files and control ---- */
void CG_UMBO_OPEN_F2C(const char* path, const int* mode, int* fid, int* ier, int pathLen);
void CG_UMBO_CLOSE_F2C(const int* fid, int* ier);
void UMBO_INITOPTION_F2C(const int* option, int* ier);
/* Answers 1 when a file named "cancel" lies beside an open calculation file. */
void UMBO_CHECK_CANCEL_F2C(int* answer);
/* Flushes what is written so far, so that others can read it. */
void CG_UMBO_CHECK_UPDATE_F2C(const int* fid, int* ier);

/* ---- conditions ---- */
void CG_UMBO_READ_INTEGER_F2C(const int* fid, const char* key, int* value, int* ier, int keyLen);
void CG_UMBO_READ_REAL_F2C(const int* fid, const char* key, double* value, int* ier, int keyLen);
void CG_UMBO_READ_STRING_F2C(const int* fid, const char* key, char* value, int* ier, int keyLen, int valueLen);
void CG_UMBO_READ_FUNCTIONALSIZE_F2C(const int* fid, const char* key, int* size, int* ier, int keyLen);
/* Refuses (error flag) a series longer than UMBO_UNSIZED_FUNCTIONAL_ROWS. */
void CG_UMBO_READ_FUNCTIONALWITHNAME_F2C(const int* fid, const char* key, const char* column, double* values, int* ier,
                                         int keyLen, int columnLen);
/* Refuses (error flag) a series longer than capacity. */
void CG_UMBO_READ_FUNCTIONALWITHNAME_BOUNDED_F2C(const int* fid, const char* key, const char* column,
                                                 const int* capacity, double* values, int* ier, int keyLen,
                                                 int columnLen);

/* ---- grouped conditions ---- */
void CG_UMBO_READ_COMPLEX_COUNT_F2C(const int* fid, const char* type, int* count, int* ier, int typeLen);
void CG_UMBO_READ_COMPLEX_INTEGER_F2C(const int* fid, const char* type, const int* index, const char* item, int* value,
                                      int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_COMPLEX_REAL_F2C(const int* fid, const char* type, const int* index, const char* item, double* value,
                                   int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_COMPLEX_STRING_F2C(const int* fid, const char* type, const int* index, const char* item, char* value,
                                     int* ier, int typeLen, int itemLen, int valueLen);
void CG_UMBO_READ_COMPLEX_FUNCTIONALSIZE_F2C(const int* fid, const char* type, const int* index, const char* item,
                                             int* size, int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_COMPLEX_FUNCTIONALWITHNAME_F2C(const int* fid, const char* type, const int* index, const char* item,
                                                 const char* column, double* values, int* ier, int typeLen, int itemLen,
                                                 int columnLen);

/* ---- boundary conditions ---- */
void CG_UMBO_READ_BC_COUNT_F2C(const int* fid, const char* type, int* count, int typeLen);
void CG_UMBO_READ_BC_INDICESSIZE_F2C(const int* fid, const char* type, const int* index, int* size, int* ier,
                                     int typeLen);
void CG_UMBO_READ_BC_INDICES_F2C(const int* fid, const char* type, const int* index, int* nodes, int* ier, int typeLen);
void CG_UMBO_READ_BC_INTEGER_F2C(const int* fid, const char* type, const int* index, const char* item, int* value,
                                 int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_BC_REAL_F2C(const int* fid, const char* type, const int* index, const char* item, double* value,
                              int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_BC_FUNCTIONALSIZE_F2C(const int* fid, const char* type, const int* index, const char* item, int* size,
                                        int* ier, int typeLen, int itemLen);
void CG_UMBO_READ_BC_FUNCTIONALWITHNAME_F2C(const int* fid, const char* type, const int* index, const char* item,
                                            const char* column, double* values, int* ier, int typeLen, int itemLen,
                                            int columnLen);

/* ---- grid ---- */
void CG_UMBO_READ_GRID_NODECOUNT_F2C(const int* fid, int* count, int* ier);
void CG_UMBO_READ_GRID_CELLCOUNT_F2C(const int* fid, int* count, int* ier);
void CG_UMBO_READ_GRID2D_STR_SIZE_F2C(const int* fid, int* ni, int* nj, int* ier);
void CG_UMBO_READ_GRID3D_STR_SIZE_F2C(const int* fid, int* ni, int* nj, int* nk, int* ier);
void CG_UMBO_READ_GRID2D_COORDS_F2C(const int* fid, double* x, double* y, int* ier);
void CG_UMBO_READ_GRID_TRIANGLEELEMENTS_F2C(const int* fid, int* nodes, int* ier);
void CG_UMBO_READ_GRID_COMPLEX_NODE_F2C(const int* fid, const char* key, int* values, int* ier, int keyLen);
void CG_UMBO_READ_GRID_COMPLEX_CELL_F2C(const int* fid, const char* key, int* values, int* ier, int keyLen);
void CG_UMBO_READ_GRID_REAL_NODE_F2C(const int* fid, const char* name, double* values, int* ier, int nameLen);
void CG_UMBO_READ_GRID_INTEGER_CELL_F2C(const int* fid, const char* name, int* values, int* ier, int nameLen);
/* Stores (or replaces) the file's three-dimensional structured grid. */
void CG_UMBO_WRITE_GRID3D_COORDS_F2C(const int* fid, const int* ni, const int* nj, const int* nk, const double* x,
                                     const double* y, const double* z, int* ier);

/* ---- stored solutions, s = 1 .. count ---- */
void CG_UMBO_READ_SOL_COUNT_F2C(const int* fid, int* count, int* ier);
void CG_UMBO_READ_SOL_TIME_F2C(const int* fid, const int* step, double* time, int* ier);
void CG_UMBO_READ_SOL_NODE_REAL_F2C(const int* fid, const int* step, const char* name, double* values, int* ier,
                                    int nameLen);
void CG_UMBO_READ_SOL_NODE_REAL_WITHGRIDID_F2C(const int* fid, const int* gridId, const int* step, const char* name,
                                               double* values, int* ier, int nameLen);
void CG_UMBO_READ_SOL_GRID3D_COORDS_F2C(const int* fid, const int* step, double* x, double* y, double* z, int* ier);
void CG_UMBO_READ_SOL_BASEITERATIVE_REAL_F2C(const int* fid, const int* step, const char* name, double* value, int* ier,
                                             int nameLen);

/* ---- writing one solution: START, the values, END ---- */
/* Removes the stored solutions from the first one whose time lies after
 * *time on (-infinity: all), committed at once: how a run starting at *time
 * takes over a file that holds the outputs of earlier runs. */
void CG_UMBO_REMOVE_SOL_AFTER_F2C(const int* fid, const double* time, int* ier);
void CG_UMBO_WRITE_SOL_START_F2C(const int* fid, int* ier);
void CG_UMBO_WRITE_SOL_END_F2C(const int* fid, int* ier);
void CG_UMBO_WRITE_SOL_TIME_F2C(const int* fid, const double* time, int* ier);
void CG_UMBO_WRITE_SOL_NODE_REAL_F2C(const int* fid, const char* name, const double* values, int* ier, int nameLen);
void CG_UMBO_WRITE_SOL_CELL_REAL_F2C(const int* fid, const char* name, const double* values, int* ier, int nameLen);
void CG_UMBO_WRITE_SOL_GRID3D_COORDS_F2C(const int* fid, const double* x, const double* y, const double* z, int* ier);
void CG_UMBO_WRITE_SOL_BASEITERATIVE_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier,
                                                 int nameLen);
void CG_UMBO_WRITE_SOL_BASEITERATIVE_REAL_F2C(const int* fid, const char* name, const double* value, int* ier,
                                              int nameLen);

/* particles of the solution */
void CG_UMBO_WRITE_SOL_PARTICLE_POS2D_F2C(const int* fid, const int* count, const double* x, const double* y, int* ier);
void CG_UMBO_WRITE_SOL_PARTICLE_INTEGER_F2C(const int* fid, const char* name, const int* values, int* ier, int nameLen);

/* particle groups: BEGIN, per particle POS2D then its values, END */
void CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPBEGIN_F2C(const int* fid, const char* name, int* ier, int nameLen);
void CG_UMBO_WRITE_SOL_PARTICLEGROUP_GROUPEND_F2C(const int* fid, int* ier);
void CG_UMBO_WRITE_SOL_PARTICLEGROUP_POS2D_F2C(const int* fid, const double* x, const double* y, int* ier);
void CG_UMBO_WRITE_SOL_PARTICLEGROUP_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier,
                                                 int nameLen);
void CG_UMBO_WRITE_SOL_PARTICLEGROUP_REAL_F2C(const int* fid, const char* name, const double* value, int* ier,
                                              int nameLen);

/* poly data: BEGIN, per shape POLYGON or POLYLINE then its values, END */
void CG_UMBO_WRITE_SOL_POLYDATA_GROUPBEGIN_F2C(const int* fid, const char* name, int* ier, int nameLen);
void CG_UMBO_WRITE_SOL_POLYDATA_GROUPEND_F2C(const int* fid, int* ier);
void CG_UMBO_WRITE_SOL_POLYDATA_POLYGON_F2C(const int* fid, const int* count, const double* x, const double* y,
                                            int* ier);
void CG_UMBO_WRITE_SOL_POLYDATA_POLYLINE_F2C(const int* fid, const int* count, const double* x, const double* y,
                                             int* ier);
void CG_UMBO_WRITE_SOL_POLYDATA_INTEGER_F2C(const int* fid, const char* name, const int* value, int* ier, int nameLen);

#ifdef __cplusplus
}

#include <string>

namespace umbolib {
/* Opens a calculation file from elsewhere (the results a program is pointed
 * at) for reading as CG_UMBO_OPEN_F2C does, once probeCalcFile (CalcFile.h)
 * has opened it whole in a child process. A file that the probe refuses is
 * not opened: the reason, naming the file, goes to standard error and the
 * error flag is set. */
void openProbedForReading(const std::string& path, int* fid, int* ier);
/* The same in any mode: how a program opens its own calculation file. In
 * mode UMBO_MODE_MODIFY the file is held first (holdForWriting, CalcFile.h):
 * a file that another process writes is refused the same way. */
void openProbed(const std::string& path, int mode, int* fid, int* ier);
/* The results of earlier runs in the file open at fid go, as
 * CG_UMBO_REMOVE_SOL_AFTER_F2C takes them after *time; nothing goes when
 * that file is the one at `readFrom` too (a program that reads results from
 * its own file keeps them). */
void removeEarlierResults(int fid, double time, const std::string& readFrom, int* ier);
} // namespace umbolib
#endif

#endif
