"""morvane: the Morvane image-processing library for Python.

Two layers:
  morvane.lib / morvane.ffi  every export of morvane.h and morvanecv.h with its
                             exact C signature (cffi), called under the lock;
  morvane.Image and the snake-case functions (morvane.add_image,
  morvane.histogram_roi, morvane.blob_use, ...), which take images, keyword
  arguments and rectangles, return new images, numbers, NumPy arrays and
  records, and raise morvane.Error (one subclass per result code).

Threads: the library is called from one thread at a time. Every call of this
package holds one process-wide re-entrant lock (morvane.lock), so Python
threads may share the package safely; they do not run exports in parallel.
For parallel work use processes (morvane.batch runs one image per task on
Dask worker processes)."""
from dataclasses import dataclass

from ._core import (AccessError, DimensionsError, Error, InternalError, OtherError, ParametersError,
                    TooManyResultsError, call, check, ffi, lib, lock)
from ._exports import EXPORTS
from .functions import Record, build as _build
from .image import Image

globals().update(_build())
from .search import (ListResult, ModelList, SearchResult, os_model_list_load, os_model_load,  # noqa: E402
                     os_model_save, os_model_train, os_model_use)
from .code import Box, CodeRow, Point, auto_segment, find_code_window, find_codes, point_checker  # noqa: E402


@dataclass(frozen=True)
class BlobRecord:
    """One blob's features, as the blob exports report them."""
    area: int
    centre_x: float
    centre_y: float
    min_x: int
    min_y: int
    max_x: int
    max_y: int
    perimeter: int
    hole_area: int
    max_diameter: int
    angle: float
    roundness: float


def _blob_records(results):
    blobs = []
    blob = ffi.new('Blob **')
    call('MV_BlobGet', results, 1, blob)
    while blob[0] != ffi.NULL:
        b = blob[0]
        ints = {name: ffi.new('int32_t *') for name in ('area', 'perimeter', 'hole', 'diameter')}
        reals = {name: ffi.new('double *') for name in ('cx', 'cy', 'angle', 'roundness')}
        call('MV_BlobBasicInfo', b, ints['area'], reals['cx'], reals['cy'])
        call('MV_BlobPerimeterLength', b, ints['perimeter'])
        call('MV_BlobHoleArea', b, ints['hole'])
        call('MV_BlobMaxDiameter', b, ints['diameter'])
        call('MV_BlobAngle', b, reals['angle'])
        call('MV_BlobRoundness', b, reals['roundness'])
        with lock:
            box = [lib.MV_BlobMinX(b), lib.MV_BlobMinY(b), lib.MV_BlobMaxX(b), lib.MV_BlobMaxY(b)]
        blobs.append(BlobRecord(ints['area'][0], reals['cx'][0], reals['cy'][0], *box, ints['perimeter'][0],
                                ints['hole'][0], ints['diameter'][0], reals['angle'][0], reals['roundness'][0]))
        following = ffi.new('Blob **')
        call('MV_BlobNext', b, following)
        blob = following
    return blobs


def blob_use(image, lower=128, upper=255, roi=None, params=None):
    """Segments plane 0 of the rectangle (roi=(left, top, right, bottom), None:
    the whole image) into blobs of values lower..upper; with params (a
    BlobParams record from set_blob_params_ex) its limits apply and lower and
    upper are the record's. Returns the blobs as BlobRecord, in list order."""
    left, top, right, bottom = roi or (0, 0, 0, 0)
    results = ffi.new('BlobResults **')
    count = ffi.new('int32_t *')
    with Record('BlobResults', results):
        if params is None:
            call('MV_BlobUse', image.handle, results, lower, upper, left, top, right, bottom, count)
        else:
            call('MV_BlobUseEx', params.handle, image.handle, results, left, top, right, bottom, count)
        return _blob_records(results[0])


del dataclass

__all__ = ['Image', 'Record', 'BlobRecord', 'SearchResult', 'ListResult', 'ModelList', 'CodeRow', 'Box', 'Point', 'Error', 'DimensionsError', 'ParametersError', 'OtherError',
           'TooManyResultsError', 'AccessError', 'InternalError', 'lib', 'ffi', 'lock', 'EXPORTS']
