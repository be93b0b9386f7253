"""The flat layer: every exported symbol of the shared libraries is bound."""
import os
import subprocess

import pytest

import morvane
from morvane import _morvane


def exported(path):
    out = subprocess.run(['nm', '-D', '--defined-only', path], check=True, capture_output=True, text=True).stdout
    names = {line.split()[-1] for line in out.splitlines() if line.strip()}
    return {n for n in names if not n.startswith(('_init', '_fini')) and not n.startswith('MORVANE')}


@pytest.mark.parametrize('variable', ['MORVANE_LIBRARY_FILE', 'MORVANE_ADAPTER_FILE'])
def test_every_exported_symbol_is_bound(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(variable + ' not set (run through CTest)')
    symbols = exported(path)
    assert symbols, 'no exports read from ' + path
    missing = sorted(s for s in symbols if not hasattr(_morvane.lib, s))
    assert missing == []
    assert symbols <= set(morvane.EXPORTS)


def test_bound_functions_keep_their_c_signatures():
    t = morvane.ffi.typeof(_morvane.lib.MV_AddImage)
    ffi = morvane.ffi
    assert t.args == (ffi.typeof('MVImage *'), ffi.typeof('MVImage *'), ffi.typeof('MVImage **'))
    assert t.result == ffi.typeof('int32_t')
    assert morvane.ffi.typeof(_morvane.lib.MV_GetTimeMicroSeconds).result.cname == 'double'
    assert morvane.lib.MV_ERR_TOO_MANY_RESULTS == 4


def test_flat_layer_calls_work_with_handles_of_the_python_layer():
    img = morvane.Image(7, 5, 3)
    assert morvane.lib.MV_ImageWidth(img.handle) == 7
    assert morvane.lib.MV_ImageDepth(img.handle) == 3
    assert morvane.lib.MV_IsMVImage(morvane.ffi.NULL) == 0
