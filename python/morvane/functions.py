"""Snake-case functions over the exports, built once from the generated
signatures: images and result records in, created destinations, out-values
and histograms back as Python objects. Keyword names are the headers'
parameter names in snake case; a rectangle is left, top, right, bottom
(default 0, 0, 0, 0: the whole image) or roi=(left, top, right, bottom)."""
import os
import re

import numpy as np

from ._core import _raw, call, check, ffi, lock
from ._exports import EXPORTS
from .image import Image, _Handle, _new_var

# Exports whose int32_t return value is a measurement or a truth value, not a
# result code, and the negative values that mean failure.
MEASURED = {
    'MV_ImageWidth': (-2, -99), 'MV_ImageHeight': (-2, -99), 'MV_ImageDepth': (-2, -99),
    'MV_GetImagePixel': (-2, -99), 'MV_IsAllocated': (), 'MV_IsMVImage': (),
    'MV_BlobArea': (-1, -99), 'MV_BlobMinX': (-1, -99), 'MV_BlobMinY': (-1, -99),
    'MV_BlobMaxX': (-1, -99), 'MV_BlobMaxY': (-1, -99),
    # Any identifier is a caller's value, so none of them means failure.
    'MV_OSModelGetIdentifier': (), 'MV_OSModelGetPlane': (-2, -99), 'MV_OSModelGetScale': (-2, -99),
}
# Pointer parameters that are tables of 256 entries rather than single values.
TABLES = {('int32_t *', 'hist'): ('int32', True), ('const int32_t *', 'hist'): ('int32', False),
          ('const uint8_t *', 'table'): ('uint8', False)}
# The image lifecycle is Image's (constructors, copy, load, sub_image, plane,
# close), so that a handle is deleted once and a view never outlives pixels.
LIFECYCLE = {'MV_CreateImage', 'MV_CreateEmptyImage', 'MV_AllocateImage', 'MV_DeAllocateImage',
             'MV_DeleteImage', 'MV_CreateCopyImage', 'MV_LoadImage', 'MV_CreateMapImage',
             'MV_GetPlaneImage', 'MV_SetImageProperties', 'MV_GetImageProperties'}
RECT = ('left', 'top', 'right', 'bottom')
VALUES = {'int32_t', 'uint32_t', 'double'}


def snake(name):
    s = re.sub(r'([a-z0-9])([A-Z])', r'\1_\2', name)
    s = re.sub(r'([A-Z]+)([A-Z][a-z])', r'\1_\2', s)
    return s.lower()


def _opaque(ctype, stars):
    """The record type name of `T *` / `T **` for an opaque library record."""
    m = re.fullmatch(r'(\w+) ' + r'\*' * stars, ctype)
    if not m or m.group(1) in ('MVImage', 'void', 'char') or m.group(1).endswith('_t'):
        return None
    return m.group(1)


class Record:
    """A library result object (BlobResults, TransformData, ...). Owned records
    are freed by their own delete export when the object goes or at the end of
    a `with` block; borrowed ones (a Blob of a BlobResults) keep their owner."""

    def __init__(self, kind, var, keep=None):
        self.kind = kind
        self.var = var
        self._keep = keep
        self._delete = DELETERS.get(kind)

    @property
    def handle(self):
        if self.var is None:
            raise ValueError('the %s record is closed' % self.kind)
        return self.var[0]

    def close(self):
        var, self.var, self._keep = self.var, None, None
        if var is None or var[0] == ffi.NULL:
            return
        if self._delete:
            with lock:
                getattr(_raw, self._delete)(var)
        elif self.kind in EXTRA_DELETES:
            with lock:
                EXTRA_DELETES[self.kind](var)

    __del__ = close

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __repr__(self):
        return '<morvane.Record %s%s>' % (self.kind, ' closed' if self.var is None else '')


# The delete export of each record kind: the one export that takes only `T **`
# and whose name says it deletes.
DELETERS = {}
for _name, (_res, _params) in EXPORTS.items():
    if len(_params) == 1 and re.search(r'Delete|Release|Free', _name):
        _kind = _opaque(_params[0][0], 2)
        if _kind:
            DELETERS[_kind] = _name


# Deletes that take more than the handle variable. A model list made by a
# generated function is freed without its models: they belong to the caller's
# own records, which the list record keeps alive meanwhile.
EXTRA_DELETES = {'ModelList': lambda var: _raw.MV_OSModelListDelete(var, 0)}


def _handle_of(v):
    if v is None:
        return ffi.NULL
    return v if isinstance(v, ffi.CData) else v.handle


def _converter(ctype, pname):
    """How one parameter is passed: ('in', fn) converts an argument; ('out', make,
    read) makes an out-parameter and reads it back; ('dest', kind) is a handle
    variable. None when the generic layer cannot pass the type."""
    if ctype in VALUES:
        return ('in', lambda v: v)
    if ctype == 'const char *':
        return ('in', os.fsencode)
    if ctype == 'MVImage *':
        return ('in', _handle_of)
    if ctype == 'MVImage **':
        return ('dest', 'MVImage')
    if (ctype, pname) in TABLES:
        dtype, out = TABLES[(ctype, pname)]
        if out:
            def make():
                a = np.zeros(256, dtype)
                return a, ffi.from_buffer(ctype, a)
            return ('out', make, lambda made: made[0])
        def table(v):
            a = np.ascontiguousarray(v, dtype)
            if a.shape != (256,):
                raise ValueError('%s wants 256 entries' % pname)
            return ffi.from_buffer(ctype, a)
        return ('in', table)
    if ctype == 'char *':
        # A text written by the export (the barcode texts: at most 100 bytes).
        def make():
            p = ffi.new('char[]', 256)
            return p, p
        return ('out', make, lambda made: ffi.string(made[0]).decode('latin-1'))
    if ctype in ('int32_t *', 'double *'):
        def make():
            p = ffi.new(ctype)
            return p, p
        return ('out', make, lambda made: made[0][0])
    if _opaque(ctype, 1):
        return ('in', _handle_of)
    kind = _opaque(ctype, 2)
    if kind:
        return ('dest', kind)
    return None


def _make(cname, restype, params):
    convs = [_converter(t, n) for t, n in params]
    if None in convs or restype not in ('int32_t', 'double', 'void'):
        return None
    names = [snake(n) for _, n in params]
    inputs = [i for i, c in enumerate(convs) if c[0] in ('in', 'dest')]
    has_rect = all(r in names for r in RECT)
    f = getattr(_raw, cname)
    code_result = restype == 'int32_t' and cname not in MEASURED

    def function(*args, **kwargs):
        if 'roi' in kwargs and has_rect:
            roi = kwargs.pop('roi')
            if roi is not None:
                kwargs.update(zip(RECT, roi))
        if len(args) > len(inputs):
            raise TypeError('%s takes at most %d positional arguments' % (function.__name__, len(inputs)))
        given = dict(zip((names[i] for i in inputs), args))
        for k, v in kwargs.items():
            if k in given:
                raise TypeError('%s got two values for %s' % (function.__name__, k))
            if k not in names or convs[names.index(k)][0] == 'out':
                raise TypeError('%s has no argument %s' % (function.__name__, k))
            given[k] = v
        cargs, outs, made_images, keep = [], [], [], []
        for i, c in enumerate(convs):
            n = names[i]
            if c[0] == 'in':
                if n in given:
                    v = given[n]
                elif n in RECT and has_rect:
                    v = 0
                else:
                    raise TypeError('%s needs %s' % (function.__name__, n))
                if isinstance(v, Record):
                    keep.append(v)
                cargs.append(c[1](v))
            elif c[0] == 'out':
                made = c[1]()
                cargs.append(made[1])
                outs.append((c[2], made))
            else:
                v = given.get(n)
                if v is None:
                    var = _new_var() if c[1] == 'MVImage' else ffi.new(c[1] + ' **')
                    made_images.append((c[1], var))
                    outs.append((None, (c[1], var)))
                    cargs.append(var)
                else:
                    cargs.append(v.var)
                    outs.append((None, v))
        with lock:
            r = f(*cargs)
        if code_result:
            if r != 0:
                for kind, var in made_images:
                    if kind == 'MVImage':
                        _Handle(var)  # the library may have created an empty destination
                    else:
                        Record(kind, var)
                check(cname, r)
        results = []
        for read, made in outs:
            if read is not None:
                results.append(read(made))
            elif isinstance(made, tuple):
                kind, var = made
                if kind == 'MVImage':
                    results.append(Image._adopt(var))
                else:
                    results.append(Record(kind, var, None if kind in DELETERS else keep))
            else:
                results.append(made)
        if not code_result and restype != 'void':
            if cname in MEASURED and r in MEASURED[cname]:
                check(cname, -r)
            results.insert(0, r)
        if not results:
            return None
        return results[0] if len(results) == 1 else tuple(results)

    function.__name__ = snake(cname[3:] if cname.startswith('MV_') else cname)
    function.__qualname__ = function.__name__
    shown = ', '.join(names[i] for i in inputs)
    function.__doc__ = '%s(%s) over %s; raises morvane.Error on a non-zero code.' % (
        function.__name__, shown, cname)
    return function


def build():
    """Every export the generic layer can pass, by its snake-case name."""
    out = {}
    for cname, (restype, params) in EXPORTS.items():
        if cname.startswith('VS_') or cname in LIFECYCLE or cname in DELETERS.values():
            continue
        fn = _make(cname, restype, params)
        if fn is not None:
            out[fn.__name__] = fn
    return out
