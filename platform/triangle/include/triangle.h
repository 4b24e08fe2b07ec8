/* Triangulation engine: constrained Delaunay triangulation and quality
 * meshing of planar straight-line graphs behind a small C context API.
 *
 * Switches understood by triangle_context_options:
 *   p  triangulate the segments as a planar straight-line graph; triangles
 *      reachable from the convex hull without crossing a segment are removed
 *   j  drop vertices that end up in no triangle
 *   z  zero-based indices (one-based otherwise)
 *   Q  quiet (the engine never prints)
 *   e  output the edges with their markers
 *   Y  no new vertices on boundary segments
 *   q  minimum angle (degrees, default 20)
 *   a  maximum triangle area
 *   S  most vertices refinement may add (0 when no number follows); a mesh
 *      that needs more to meet the q and a bounds fails with TRI_FAILURE
 *   V  verbose (accepted, ignored); a leading '-' is skipped
 * Any other character makes triangle_mesh_create fail with TRI_OPTIONS.
 *
 * Every array that the engine hands out is allocated with malloc and is
 * released with triangle_free (or free).
 */
#ifndef TAFO_TRIANGLE_H
#define TAFO_TRIANGLE_H

#if defined(_WIN32)
#ifdef TRIANGLE_BUILDING
#define TRIANGLE_API __declspec(dllexport)
#else
#define TRIANGLE_API __declspec(dllimport)
#endif
#else
#define TRIANGLE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define TRI_OK 0
#define TRI_FAILURE 1     /* meshing did not complete (refinement bound reached) */
#define TRI_NULL 2        /* null context or record, or no mesh built yet */
#define TRI_OPTIONS 3     /* unknown switch or bad number in the switch string */
#define TRI_INPUT 4       /* bad input: too few points, collinear, bad index, non-finite value */
#define TRI_MEMORY 5      /* out of memory */
#define TRI_UNSUPPORTED 6 /* hole or region lists are not supported */

typedef struct triangleio {
    double* pointlist;
    double* pointattributelist;
    int* pointmarkerlist;
    int numberofpoints;
    int numberofpointattributes;

    int* trianglelist;
    double* triangleattributelist;
    double* trianglearealist;
    int* neighborlist;
    int numberoftriangles;
    int numberofcorners;
    int numberoftriangleattributes;

    int* segmentlist;
    int* segmentmarkerlist;
    int numberofsegments;

    double* holelist;
    int numberofholes;

    double* regionlist;
    int numberofregions;

    int* edgelist;
    int* edgemarkerlist;
    int numberofedges;
} triangleio_t;

typedef struct triangle_context triangle_context;

/* A new context with no switches set, or null when out of memory. */
TRIANGLE_API triangle_context* triangle_context_create(void);

/* Releases the context and the mesh it holds. A null context is ignored. */
TRIANGLE_API void triangle_context_destroy(triangle_context* ctx);

/* Stores the switch string. Returns TRI_OPTIONS for an unknown switch or a
 * bad number (the error is reported again by triangle_mesh_create). */
TRIANGLE_API int triangle_context_options(triangle_context* ctx, const char* options);

/* Builds the mesh of the input record with the context's switches. The
 * input record is only read. */
TRIANGLE_API int triangle_mesh_create(triangle_context* ctx, triangleio_t* in);

/* Copies the mesh into the output record: points, triangles, segments with
 * markers, and, when the flags are non-zero, the edges with their markers
 * (only if the switches asked for edges, "e") and the neighbour list
 * (three per triangle, -1 where there is none, neighbour i opposite
 * corner i). The record's lists are overwritten, not released. */
TRIANGLE_API int triangle_mesh_copy(triangle_context* ctx, triangleio_t* out, int edges, int neighbors);

/* Releases an array handed out by the engine. */
TRIANGLE_API void triangle_free(void* memptr);

#ifdef __cplusplus
}
#endif

#endif
