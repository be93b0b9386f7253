"""The flat layer: the generated binding, the process-wide lock and the errors.

The library's exports are made to be called from one thread at a time, and
cffi releases the GIL during a call, so every call of this package goes
through one process-wide lock. `lib` is the binding itself behind that lock:
`lib.MV_AddImage(a, b, dest)` has the export's exact C signature."""
import functools
import threading

from ._morvane import ffi
from ._morvane import lib as _raw

#: The lock held around every call into the library (re-entrant).
lock = threading.RLock()


class _LockedLibrary:
    """The binding's functions, each called under `lock`; constants as they are."""

    def __init__(self, raw):
        self._raw = raw

    def __getattr__(self, name):
        value = raw = getattr(self._raw, name)
        if callable(raw):
            @functools.wraps(raw)
            def locked(*args):
                with lock:
                    return raw(*args)
            value = locked
        setattr(self, name, value)
        return value

    def __dir__(self):
        return dir(self._raw)


lib = _LockedLibrary(_raw)


class Error(Exception):
    """A non-zero result code of an export: `code` and `function` (its name)."""
    code = None

    def __init__(self, function, code):
        super().__init__('%s returned %d (%s)' % (function, code, MESSAGES.get(code, 'Unknown return code')))
        self.function = function
        self.code = code


class DimensionsError(Error):
    code = 1


class ParametersError(Error):
    code = 2


class OtherError(Error):
    code = 3


class TooManyResultsError(Error):
    code = 4


class AccessError(Error):
    """The adapter's code when the vision SDK fails to describe a plane."""
    code = 98


class InternalError(Error):
    code = 99


ERRORS = {cls.code: cls for cls in (DimensionsError, ParametersError, OtherError, TooManyResultsError,
                                    AccessError, InternalError)}
MESSAGES = {0: 'OK', 1: 'Image dimensions wrong', 2: 'Invalid parameters', 3: 'Other error',
            4: 'Too many results', 98: 'Other error', 99: 'Try catch fail'}


def check(function, code):
    """Raises the error of a non-zero result code."""
    if code != 0:
        raise ERRORS.get(code, Error)(function, code)


def call(function, *args):
    """Calls an export that returns a result code under the lock; raises on failure."""
    f = getattr(_raw, function)
    with lock:
        code = f(*args)
    check(function, code)
