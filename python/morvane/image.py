"""morvane.Image: a library image held by Python, with zero-copy NumPy views.

An Image owns one registered handle. The handle is deleted with MV_DeleteImage
exactly once: when the last Python reference to it goes (the Image, an array
view from to_array(), or a sub-image), or at the end of a `with` block when no
view or sub-image still uses it. A closed Image refuses every further use."""
import os

import numpy as np

from ._core import ParametersError, call, check, ffi, lock
from ._core import _raw

_INT32_MAX = 2**31 - 1


class _Handle:
    """One registered image and what its pixels depend on (a wrapped array or
    the parent of a sub-image), kept until the image is deleted."""
    __slots__ = ('var', 'keep', '__weakref__')

    def __init__(self, var, keep=None):
        self.var = var
        self.keep = keep

    def __del__(self):
        var = self.var
        if var is not None and var[0] != ffi.NULL:
            with lock:
                _raw.MV_DeleteImage(var)
        self.var = None
        self.keep = None


class _View:
    """Array interface over an image's pixels; the array made from it keeps
    this object, and through it the image, alive."""
    __slots__ = ('handle', '__array_interface__')

    def __init__(self, handle, interface):
        self.handle = handle
        self.__array_interface__ = interface


def _new_var():
    return ffi.new('MVImage **')


def _created(export, arguments, keep=None):
    """The Image that export stores in a new handle variable; arguments(var)
    gives the call's arguments. On failure whatever the export left in the
    variable is deleted before the error is raised."""
    var = _new_var()
    try:
        call(export, *arguments(var))
    except BaseException:
        _Handle(var)
        raise
    return Image._adopt(var, keep)


class Image:
    """An 8-bit mono or colour image of the library."""

    def __init__(self, width=None, height=None, planes=1, *, _handle=None):
        if _handle is None:
            if (width is None) != (height is None):
                raise TypeError('Image() wants both width and height, or neither for an empty image')
            var = _new_var()
            if width is None:
                call('MV_CreateEmptyImage', var)
            else:
                call('MV_CreateImage', var, width, height, planes)
            _handle = _Handle(var)
        self._h = _handle

    # -- construction -------------------------------------------------------
    @classmethod
    def _adopt(cls, var, keep=None):
        return cls(_handle=_Handle(var, keep))

    @classmethod
    def empty(cls):
        """A registered image without pixels (a destination to be allocated)."""
        return cls()

    @classmethod
    def from_array(cls, a):
        """Wraps a uint8 array of shape (h, w) or (h, w, planes) without copying.
        Plane p of pixel (x, y) is a[y, x, p]; the array stays alive as long as
        the image. Rows and columns must run forwards (positive steps)."""
        if not isinstance(a, np.ndarray) or a.dtype != np.uint8:
            raise TypeError('from_array wants a numpy array of dtype uint8')
        if a.ndim == 2:
            h, w = a.shape
            planes, (y_inc, x_inc), plane_inc = 1, a.strides, 1
        elif a.ndim == 3 and 1 <= a.shape[2] <= 4:
            h, w, planes = a.shape
            y_inc, x_inc, plane_inc = a.strides
        else:
            raise ValueError('from_array wants shape (h, w) or (h, w, planes) with 1 to 4 planes')
        if not a.flags.writeable:
            raise ValueError('from_array wants a writeable array: library exports may write into it')
        if (h > 1 and y_inc <= 0) or (w > 1 and x_inc <= 0) or (planes > 1 and plane_inc == 0):
            raise ValueError('from_array wants forward row and column steps and distinct planes; '
                             'pass np.ascontiguousarray(a)')
        # Steps of a single row or column are never used; the library refuses zero.
        y_inc = y_inc if h > 1 else max(w * planes, 1)
        x_inc = x_inc if w > 1 else max(planes, 1)
        plane_inc = plane_inc if planes > 1 else 1
        span = 1 + (h - 1) * y_inc + (w - 1) * x_inc + (planes - 1) * abs(plane_inc) if h and w else 0
        if max(h, w, abs(x_inc), abs(y_inc), abs(plane_inc), span) > _INT32_MAX:
            raise ValueError('array too large for a library image')
        data = ffi.cast('uint8_t *', a.ctypes.data)
        var = _new_var()
        call('MV_WrapImage', var, data, span, w, h, planes, x_inc, y_inc, plane_inc)
        return cls._adopt(var, a)

    @classmethod
    def load(cls, path):
        """Loads a BMP, JPEG or PNG file."""
        return _created('MV_LoadImage', lambda var: (os.fsencode(path), var))

    # -- handle -------------------------------------------------------------
    @property
    def handle(self):
        """The MVImage * of this image for the flat layer."""
        if self._h is None:
            raise ValueError('the image is closed')
        return self._h.var[0]

    @property
    def var(self):
        """The image's handle variable (MVImage **) for exports with a destination."""
        if self._h is None:
            raise ValueError('the image is closed')
        return self._h.var

    @property
    def closed(self):
        return self._h is None

    def close(self):
        """Gives the handle up; it is deleted now, or when the last array view or
        sub-image that uses it goes."""
        self._h = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- properties ---------------------------------------------------------
    def _record(self):
        return self.handle[0]

    width = property(lambda self: self._record().width)
    height = property(lambda self: self._record().height)
    planes = property(lambda self: self._record().planes)
    x_inc = property(lambda self: self._record().xInc)
    y_inc = property(lambda self: self._record().yInc)
    plane_inc = property(lambda self: self._record().planeInc)
    buffer_size = property(lambda self: self._record().bufferSize)
    flags = property(lambda self: self._record().flags)

    @property
    def allocated(self):
        return self._record().data != ffi.NULL

    @property
    def shape(self):
        r = self._record()
        return (r.height, r.width) if r.planes == 1 else (r.height, r.width, r.planes)

    def __repr__(self):
        if self._h is None:
            return '<morvane.Image closed>'
        return '<morvane.Image %dx%dx%d>' % (self.width, self.height, self.planes)

    # -- pixels -------------------------------------------------------------
    def to_array(self):
        """The image's pixels as an array view (no copy): a[y, x] or a[y, x, p].
        The view keeps the image alive; writes through it are the image's."""
        handle = self._h
        r = self._record()
        if r.data == ffi.NULL:
            raise ParametersError('to_array', 2)
        if r.planes == 1:
            shape, strides = (r.height, r.width), (r.yInc, r.xInc)
        else:
            shape, strides = (r.height, r.width, r.planes), (r.yInc, r.xInc, r.planeInc)
        interface = {'version': 3, 'typestr': '|u1', 'shape': shape, 'strides': strides,
                     'data': (int(ffi.cast('uintptr_t', r.data)), False)}
        return np.asarray(_View(handle, interface))

    def copy(self):
        """A new image with a copy of the pixels in the library's own layout."""
        return _created('MV_CreateCopyImage', lambda var: (self.handle, var))

    def save(self, path):
        """Writes the image as a BMP file."""
        call('MV_SaveImage', self.handle, os.fsencode(path))

    def sub_image(self, left, top, right, bottom):
        """An image showing the inclusive rectangle of this one (shared pixels)."""
        return _created('MV_CreateMapImage', lambda var: (self.handle, var, left, top, right, bottom), self._h)

    def plane(self, index):
        """A mono image showing one plane of this one (shared pixels)."""
        return _created('MV_GetPlaneImage', lambda var: (self.handle, var, index), self._h)

    def get_pixel(self, x, y):
        """The packed pixel value (plane p in bits 8p..8p+7)."""
        with lock:
            v = _raw.MV_GetImagePixel(self.handle, x, y)
        if v in (-2, -99):
            check('MV_GetImagePixel', -v)
        return v

    def set_pixel(self, x, y, value):
        """Writes a pixel value packed with the last plane in the lowest byte."""
        call('MV_SetImagePixel', self.handle, x, y, value)
