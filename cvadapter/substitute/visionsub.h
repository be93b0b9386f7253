/* visionsub.h: a small stand-in for the outside vision SDK's image objects,
 * offering the five image operations the adapter relies on (creation, height,
 * width, planes, plane access) plus release and test helpers. */
#ifndef VISIONSUB_H
#define VISIONSUB_H

#include <stdint.h>

#define VS_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* An SDK image: 8-bit planes of one size. */
typedef struct VSImage VSImage;

/* Creates an image of interleaved planes (plane 0 first in each pixel), lines
 * unpadded, pixels zero; `reserved` must be 0. Returns 1 and stores the handle
 * on success; returns 0 and stores nothing on failure (sizes below 1, planes
 * outside 1 ... 255, sizes whose bytes do not fit, no memory). */
VS_API int32_t VS_CreateImage(int32_t planes, int32_t width, int32_t height, int32_t reserved,
                              VSImage **image);
/* Number of lines, pixels per line and planes; 0 for an unknown handle. */
VS_API int32_t VS_ImageHeight(VSImage *image);
VS_API int32_t VS_ImageWidth(VSImage *image);
VS_API int32_t VS_ImagePlanes(VSImage *image);
/* Address of pixel (0, 0) of a plane (from 0) and the byte steps to the next
 * pixel of a line and to the next line. Non-zero on success; 0 for an unknown
 * handle, a plane outside the image or a failure asked for by VS_FailAccess. */
VS_API int32_t VS_PlaneAccess(VSImage *image, int32_t plane, uint8_t **base, intptr_t *xStep,
                              intptr_t *yStep);
/* Frees an image made by VS_CreateImage or VS_DescribeImage (memory described
 * by the caller stays the caller's) and sets the variable to none. */
VS_API void VS_ReleaseImage(VSImage **image);

/* Describes caller memory as an image of any layout: plane p's pixel (x, y)
 * lies at bases[p] + x * xSteps[p] + y * ySteps[p]. Returns 1 and stores the
 * handle, or 0 for sizes or planes out of range. */
VS_API int32_t VS_DescribeImage(int32_t planes, int32_t width, int32_t height,
                                uint8_t *const bases[], const intptr_t xSteps[],
                                const intptr_t ySteps[], VSImage **image);
/* Makes every later access query for this plane of the image fail. */
VS_API void VS_FailAccess(VSImage *image, int32_t plane);
/* Makes the next VS_CreateImage fail. */
VS_API void VS_FailNextCreate(void);
/* Number of live images. */
VS_API int32_t VS_LiveImages(void);

#ifdef __cplusplus
}
#endif

#endif /* VISIONSUB_H */
