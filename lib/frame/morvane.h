/* morvane.h: the exported interface of the Morvane image-processing library.
 * Every function returns a result code (MV_OK ... MV_ERR_INTERNAL) unless its
 * line says it returns a measured value. */
#ifndef MORVANE_H
#define MORVANE_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(MORVANE_BUILDING)
#    define MV_API __declspec(dllexport)
#  else
#    define MV_API __declspec(dllimport)
#  endif
#else
#  define MV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define MV_OK 0
#define MV_ERR_DIMENSIONS 1
#define MV_ERR_PARAMETERS 2
#define MV_ERR_OTHER 3
#define MV_ERR_TOO_MANY_RESULTS 4
#define MV_ERR_INTERNAL 99

/* Image record flags. */
#define MV_FLAG_OWNED 1u          /* the library owns the pixel buffer */
#define MV_FLAG_PLANES_REVERSED 2u /* data lies (planes-1)*(-planeInc) bytes after the buffer start */

/* Pixel (x, y) of plane p is the byte at data + y*yInc + x*xInc + p*planeInc. */
typedef struct MVImage {
    uint8_t *data;
    int32_t width;
    int32_t height;
    int32_t planes;
    int32_t xInc;
    int32_t yInc;
    int32_t planeInc;
    int32_t bufferSize;
    uint32_t flags;
    struct MVImage *parent;
} MVImage;

/* ---- Stopwatch ---- */
/* Starts the stopwatch; returns 1 when a high-resolution counter exists. */
MV_API int32_t MV_ResetTimeMicroSeconds(void);
/* Seconds since the last reset (0.0 before the first reset). */
MV_API double MV_GetTimeMicroSeconds(void);

/* ---- Image records ---- */
/* Creates and registers an allocated image. */
MV_API int32_t MV_CreateImage(MVImage **image, int32_t width, int32_t height, int32_t planes);
/* Creates and registers an image without pixels. */
MV_API int32_t MV_CreateEmptyImage(MVImage **image);
/* Replaces the image's pixels by a new buffer of the given size. */
MV_API int32_t MV_AllocateImage(MVImage *image, int32_t width, int32_t height, int32_t planes);
/* Frees the image's own buffer and empties the record; the handle stays valid. */
MV_API int32_t MV_DeAllocateImage(MVImage *image);
/* Frees and unregisters the image; sets the variable to none. */
MV_API int32_t MV_DeleteImage(MVImage **image);
/* Makes *dest a new image holding a copy of src in the library's layout. */
MV_API int32_t MV_CreateCopyImage(MVImage *src, MVImage **dest);
/* Describes caller-owned memory as an image. */
MV_API int32_t MV_WrapImage(MVImage **image, uint8_t *data, int32_t bufferSize, int32_t width,
                            int32_t height, int32_t planes, int32_t xInc, int32_t yInc,
                            int32_t planeInc);
/* Reports the record's fields. */
MV_API int32_t MV_GetImageProperties(MVImage *image, uint8_t **data, int32_t *bufferSize,
                                     int32_t *width, int32_t *height, int32_t *planes,
                                     int32_t *xInc, int32_t *yInc, int32_t *planeInc);
/* Overwrites the record's fields without any test. */
MV_API int32_t MV_SetImageProperties(MVImage *image, uint8_t *data, int32_t bufferSize,
                                     int32_t width, int32_t height, int32_t planes,
                                     int32_t xInc, int32_t yInc, int32_t planeInc,
                                     uint32_t flags);
/* -1 when the image is registered and has pixels, else 0. */
MV_API int32_t MV_IsAllocated(MVImage *image);
/* 1 when the handle is registered, else 0. */
MV_API int32_t MV_IsMVImage(MVImage *image);

/* ---- Pixel access, sub-images and memory blocks ---- */
/* Width of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageWidth(MVImage *image);
/* Height of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageHeight(MVImage *image);
/* Plane count of the image; -2 none, -99 unregistered. */
MV_API int32_t MV_ImageDepth(MVImage *image);
/* Pixel value with plane p in bits 8p..8p+7; -2 none or outside, -99 unregistered. */
MV_API int32_t MV_GetImagePixel(MVImage *image, int32_t x, int32_t y);
/* Writes a pixel; the lowest byte of value goes to the last plane. */
MV_API int32_t MV_SetImagePixel(MVImage *image, int32_t x, int32_t y, int32_t value);
/* Fills a rectangle with a value packed as for MV_SetImagePixel. */
MV_API int32_t MV_SetImageArea(MVImage *image, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, int32_t value);
/* Makes *dest a sub-image showing a rectangle of src. */
MV_API int32_t MV_CreateMapImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom);
/* Makes *dest a mono sub-image of one plane of src. */
MV_API int32_t MV_GetPlaneImage(MVImage *src, MVImage **dest, int32_t plane);
/* Exchanges the roles of the first and last planes without moving a byte. */
MV_API int32_t MV_FlipBGR(MVImage *image);
/* Stores the size of the image's memory block (pixel buffer + 40). */
MV_API int32_t MV_ImageSizeInMemory(MVImage *image, int32_t *size);
/* Writes the image's memory block (40-byte header and pixels). */
MV_API int32_t MV_ImageToMemory(MVImage *image, void *block);
/* Makes *image own a copy of a memory block. */
MV_API int32_t MV_DuplicateImageFromMemory(MVImage **image, const void *block);
/* Makes *image use the pixels of a memory block in place. */
MV_API int32_t MV_WrapImageFromMemory(MVImage **image, void *block);
/* Copies a memory block's image into *dest. */
MV_API int32_t MV_CopyImageFromMemory(MVImage **dest, const void *block);

/* ---- Colour, plane and copy conversions ---- */
/* Grey = truncated mean of the first three planes. */
MV_API int32_t MV_ColourToMono(MVImage *src, MVImage **dest);
/* Copies a mono image into the three planes of a colour image. */
MV_API int32_t MV_MonoToColour(MVImage *src, MVImage **dest);
/* Copies a rectangle of src to (destX, destY) of dest. */
MV_API int32_t MV_CopyArea(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                           int32_t right, int32_t bottom, int32_t destX, int32_t destY);
/* Copies src with optional mirroring and transposition. */
MV_API int32_t MV_CopyColourImage(MVImage *src, MVImage **dest, int32_t flipH, int32_t flipV,
                                  int32_t transpose);
/* Copies src mirrored (optionally) and turned clockwise by 0, 90, 180 or 270 degrees. */
MV_API int32_t MV_CopyColourImage2(MVImage *src, MVImage **dest, int32_t mirror, int32_t angle);
/* Marks (255) the pixels whose colour lies close to a reference colour. */
MV_API int32_t MV_SelectColour(MVImage *src, MVImage **dest, int32_t red, int32_t green,
                               int32_t blue, double colourTolerance, int32_t brightnessTolerance);

/* ---- Two-image arithmetic ---- */
/* Saturated sum min(a + b, 255). */
MV_API int32_t MV_AddImage(MVImage *a, MVImage *b, MVImage **dest);
/* Saturated difference max(a - b, 0). */
MV_API int32_t MV_SubtractImage(MVImage *a, MVImage *b, MVImage **dest);
/* Absolute difference |a - b|. */
MV_API int32_t MV_DifferenceImage(MVImage *a, MVImage *b, MVImage **dest);
/* Smaller of the two bytes. */
MV_API int32_t MV_MinImage(MVImage *a, MVImage *b, MVImage **dest);
/* Larger of the two bytes. */
MV_API int32_t MV_MaxImage(MVImage *a, MVImage *b, MVImage **dest);
/* Mean rounded down, (a + b) / 2. */
MV_API int32_t MV_MeanImage(MVImage *a, MVImage *b, MVImage **dest);
/* Bitwise a AND b. */
MV_API int32_t MV_AndImage(MVImage *a, MVImage *b, MVImage **dest);
/* Bitwise a AND b as well (the same result as MV_AndImage, not an OR). */
MV_API int32_t MV_OrImage(MVImage *a, MVImage *b, MVImage **dest);

/* ---- Point maps ---- */
/* Maps every byte through the caller's 256-entry table. */
MV_API int32_t MV_PixelMap(MVImage *src, MVImage **dest, const uint8_t *table);
/* Adds value, limited to 0..255. */
MV_API int32_t MV_AddValue(MVImage *src, MVImage **dest, int32_t value);
/* Multiplies by factor, truncated and limited to 0..255. */
MV_API int32_t MV_MultiplyValue(MVImage *src, MVImage **dest, double factor);
/* 255 - value. */
MV_API int32_t MV_NegateImage(MVImage *src, MVImage **dest);
/* 255 inside low..high, else 0. */
MV_API int32_t MV_Binarise(MVImage *src, MVImage **dest, int32_t low, int32_t high);
/* The value inside low..high, else 0. */
MV_API int32_t MV_ExtractRange(MVImage *src, MVImage **dest, int32_t low, int32_t high);
/* factor * (value + offset), or from white down for a negative factor; limited to 0..255. */
MV_API int32_t MV_RescaleImage(MVImage *src, MVImage **dest, int32_t offset, double factor);
/* Keeps the upper four bits and sets the lower four to 1000. */
MV_API int32_t MV_Posterise(MVImage *src, MVImage **dest);

/* ---- Bayer demosaicing ---- */
/* Raw mono to a half-size colour image, one pixel per 2 x 2 cell; type 0..3 is the pattern. */
MV_API int32_t MV_BayerToColourHalf(MVImage *src, MVImage **dest, int32_t type);
/* Raw mono to a full-size colour image by interpolation; the two-pixel frame is not written. */
MV_API int32_t MV_BayerToColourFull(MVImage *src, MVImage **dest, int32_t type);
/* Raw mono to a full-size grey image; the two-pixel frame is not written. */
MV_API int32_t MV_BayerToMono(MVImage *src, MVImage **dest, int32_t type);

/* ---- Shrink and expand ---- */
/* Writes the top-left pixel of each factor x factor block of a rectangle (one block fewer each way). */
MV_API int32_t MV_ShrinkImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's largest value. */
MV_API int32_t MV_ShrinkMax(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's smallest value. */
MV_API int32_t MV_ShrinkMin(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t factor);
/* As MV_ShrinkImage, writing each block's truncated mean. */
MV_API int32_t MV_ShrinkImageSmoothed(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                      int32_t right, int32_t bottom, int32_t factor);
/* Truncated means of factorX x factorY blocks; the destination is one column and row larger. */
MV_API int32_t MV_ShrinkImageSmoothedHV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, int32_t factorX,
                                        int32_t factorY);
/* Bilinear enlargement of a rectangle by factor, in eighths of a pixel. */
MV_API int32_t MV_ExpandImage(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, int32_t factor);
/* As MV_ExpandImage with separate horizontal and vertical factors. */
MV_API int32_t MV_ExpandImageHV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                int32_t right, int32_t bottom, int32_t factorX, int32_t factorY);

/* ---- Rotation and unwrapping ---- */
/* Rotates src about (centreX, centreY) by angle degrees into dest, nearest pixel; 0 outside. */
MV_API int32_t MV_RotateImage(MVImage *src, MVImage **dest, int32_t centreX, int32_t centreY,
                              double angle);
/* As MV_RotateImage with bilinear sampling in eighths; the source border gives 0. */
MV_API int32_t MV_RotateImageSmoothed(MVImage *src, MVImage **dest, int32_t centreX,
                                      int32_t centreY, double angle);
/* Copies src into dest and turns the disc of radius about (centreX, centreY) by angle. */
MV_API int32_t MV_RotateCircleSmoothed(MVImage *src, MVImage **dest, int32_t centreX,
                                       int32_t centreY, int32_t radius, double angle);
/* Unwraps the ring between the radii from startAngle to endAngle into rows, outer circle first. */
MV_API int32_t MV_PolarUnwrap(MVImage *src, MVImage **dest, int32_t centreX, int32_t centreY,
                              int32_t innerRadius, int32_t outerRadius, int32_t startAngle,
                              int32_t endAngle);
/* Unwraps a vertical cylinder spanning the rectangle into trunc(pi*width) columns. */
MV_API int32_t MV_CylinderUnwrapV(MVImage *src, MVImage **dest, int32_t left, int32_t top,
                                  int32_t right, int32_t bottom);
/* Sets (or adds, clamped, when addMode) value on the ellipse inscribed in the rectangle. */
MV_API int32_t MV_DrawStretchedCircle(MVImage *src, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom, int32_t value, int32_t addMode);

/* ---- Affine transforms ---- */
/* A record of six doubles a..f mapping (x, y) to (a*x + b*y + e, c*x + d*y + f). */
typedef struct TransformData TransformData;
/* Creates the record when *transform is none and stores the six values. */
MV_API int32_t MV_SetTransformData(TransformData **transform, double a, double b, double c,
                                   double d, double e, double f);
/* Shear record: a = d = 1, b = sin(hAngle), c = sin(vAngle) (degrees). */
MV_API int32_t MV_CreateShearTransform(TransformData **transform, double hAngle, double vAngle);
/* Rotation record by angle degrees. */
MV_API int32_t MV_CreateRotateTransform(TransformData **transform, double angle);
/* Rescale record with a = 1/hScale, d = 1/vScale; a zero scale gives MV_ERR_PARAMETERS. */
MV_API int32_t MV_CreateRescaleTransform(TransformData **transform, double hScale, double vScale);
/* Translation record by (dx, dy). */
MV_API int32_t MV_CreateTranslateTransform(TransformData **transform, double dx, double dy);
/* *result = second applied after first. */
MV_API int32_t MV_TransformMerge(TransformData *first, TransformData *second,
                                 TransformData **result);
/* Maps (x, y) forward through the record. */
MV_API int32_t MV_TransformPoint(TransformData *transform, double x, double y, double *xOut,
                                 double *yOut);
/* Maps (x, y) back through the record; a zero determinant gives MV_ERR_PARAMETERS. */
MV_API int32_t MV_InverseTransformPoint(TransformData *transform, double x, double y,
                                        double *xOut, double *yOut);
/* Frees the record and sets *transform to none. */
MV_API int32_t MV_DeleteTransformData(TransformData **transform);
/* Warps src into dest, the record mapping destination pixels about (centreX, centreY) to source positions. */
MV_API int32_t MV_AffineTransform(MVImage *src, MVImage **dest, TransformData *transform,
                                  int32_t centreX, int32_t centreY);

/* ---- Barcode reader ---- */
/* Reads a horizontal Code 39, Code 128 or numeric band code in plane 0: found -1 or 0, two texts of up to 100 bytes, their directions and positions, the symbology. */
MV_API int32_t MV_ReadBarcode(MVImage *source, int32_t *found, char *firstText, char *secondText,
                              int32_t *firstDirection, int32_t *secondDirection,
                              int32_t *firstPosition, int32_t *secondPosition,
                              int32_t *symbology);

/* ---- Image files ---- */
/* Loads a BMP, JPEG or PNG file into a new image stored in *image. */
MV_API int32_t MV_LoadImage(const char *fileName, MVImage **image);
/* Writes the image as an uncompressed BMP file (8 bits per plane, grey colour table). */
MV_API int32_t MV_SaveImage(MVImage *image, const char *fileName);

#ifdef __cplusplus
}
#endif

#endif /* MORVANE_H */
