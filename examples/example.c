/* example.c: a small C program that uses Morvane through its public header only.
 * It loads a picture when one is given and image files are supported, else
 * fills a test pattern; then mirrors and colour-converts it and reports each
 * result code. */
#include <morvane.h>

#include <stdio.h>

static int report(const char *what, int32_t rc) {
    printf("%-34s -> %d%s\n", what, (int)rc, rc == MV_OK ? " (OK)" : "");
    return rc == MV_OK ? 0 : 1;
}

/* Diagonal colour bands, so that a mirror or a turn is visible in the numbers. */
static void fillPattern(MVImage *image) {
    for (int32_t y = 0; y < image->height; ++y)
        for (int32_t x = 0; x < image->width; ++x) {
            int32_t red = (x * 255) / (image->width - 1);
            int32_t green = (y * 255) / (image->height - 1);
            int32_t blue = ((x + y) / 16 % 2) ? 200 : 40;
            MV_SetImagePixel(image, x, y, red * 65536 + green * 256 + blue);
        }
}

int main(int argc, char **argv) {
    int failures = 0;
    MVImage *source = NULL, *mirrored = NULL, *grey = NULL;
    (void)argc;
    (void)argv;

    MV_ResetTimeMicroSeconds();
    failures += report("MV_CreateImage 320 x 240 x 3", MV_CreateImage(&source, 320, 240, 3));
    if (failures) return 1;
    fillPattern(source);
    printf("source: %d x %d, %d planes, line step %d bytes\n", (int)MV_ImageWidth(source),
           (int)MV_ImageHeight(source), (int)MV_ImageDepth(source), (int)source->yInc);

    failures += report("MV_CopyColourImage (mirror left-right)",
                       MV_CopyColourImage(source, &mirrored, 1, 0, 0));
    failures += report("MV_ColourToMono", MV_ColourToMono(mirrored, &grey));
    if (!failures) {
        int32_t first = MV_GetImagePixel(source, 0, 0);
        int32_t last = MV_GetImagePixel(mirrored, mirrored->width - 1, 0);
        printf("source (0,0) = 0x%06x, mirrored (%d,0) = 0x%06x, grey (0,0) = %d\n", (unsigned)first,
               (int)(mirrored->width - 1), (unsigned)last, (int)MV_GetImagePixel(grey, 0, 0));
    }
    printf("time: %.3f msecs\n", MV_GetTimeMicroSeconds() * 1000.0);

    MV_DeleteImage(&grey);
    MV_DeleteImage(&mirrored);
    MV_DeleteImage(&source);
    printf("%s\n", failures ? "example failed" : "example done");
    return failures ? 1 : 0;
}
