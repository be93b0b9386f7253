/* morvanecv.h: the adapter between Morvane images and the images of the outside
 * vision SDK (here its stand-in, visionsub.h), and copies into the planes of
 * another vision library's image object. Result codes are the library's, plus
 * MVCV_ERR_ACCESS when the SDK's pixel-access query fails. */
#ifndef MORVANECV_H
#define MORVANECV_H

#include <stdint.h>

#include "morvane.h"
#include "visionsub.h"

#define MVCV_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

#define MVCV_ERR_ACCESS 98

/* One plane of a vision image object: `height` line addresses, the bytes of a
 * line consecutive. Borrowed from the object until finish is called. */
typedef struct MVVisionPlane {
    uint16_t width, height;
    uint8_t *const *lines;
} MVVisionPlane;

typedef struct MVVisionImage MVVisionImage;
/* The object's operations, in this order. */
typedef struct MVVisionImageOps {
    /* Plane by number from 1; none if absent. */
    MVVisionPlane *(*getPlane)(MVVisionImage *self, uint8_t plane);
    /* Ends the writes that begin opened; called with (0, 0, 0). */
    int32_t (*finish)(MVVisionImage *self, int32_t a, int32_t b, int32_t c);
    /* Opens the object for writing. */
    int32_t (*begin)(MVVisionImage *self);
} MVVisionImageOps;
/* Objects embed this as their first member. */
struct MVVisionImage {
    const MVVisionImageOps *ops;
};

/* Wraps an SDK image of 1 or 3 planes as a new Morvane image sharing its
 * pixels, stored in *image only on MV_OK; the SDK image must outlive it.
 * 2: other plane counts, unknown handles, layouts a record cannot describe. */
MVCV_API int32_t CVToMV(VSImage *cv, MVImage **image);
/* Copies an image into the SDK image in *cv (created when none), mirrored and
 * transposed as asked (truth values). 2: sizes or planes differ. */
MVCV_API int32_t MVToCVImage(MVImage *image, VSImage **cv, int32_t mirrorX, int32_t mirrorY,
                             int32_t transpose);
/* MV_AddImage on SDK images; dest must exist. */
MVCV_API int32_t AddImageCV(VSImage *a, VSImage *b, VSImage *dest);
/* MV_SelectColour on SDK images with the colour tolerance in tenths; 1 unless
 * src has 3 planes, dest 1 and both one size. */
MVCV_API int32_t SelectColourCV(VSImage *src, VSImage *dest, int32_t red, int32_t green,
                                int32_t blue, int32_t toleranceTenths,
                                int32_t brightnessTolerance);
/* MV_SobelAngle on SDK images. */
MVCV_API int32_t SobelAngleCV(VSImage *src, VSImage *dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t threshold);
/* MV_SobelEmboss on SDK images. */
MVCV_API int32_t SobelEmbossCV(VSImage *src, VSImage *dest, int32_t left, int32_t top,
                               int32_t right, int32_t bottom);
/* Copies every plane of an image into the planes (numbered from 1) of a vision
 * image object, between begin and finish. 2: no pixels, more than 255 planes,
 * an incomplete object, or a plane of another size. */
MVCV_API int32_t MVToVisionImage(MVImage *image, MVVisionImage *target);

#ifdef __cplusplus
}
#endif

#endif /* MORVANECV_H */
