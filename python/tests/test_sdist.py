"""The build backend's source archive: what the build needs, laid out so that
the backend found through its own pyproject.toml builds from the unpacked tree."""
import importlib.util
import os
import subprocess
import sys
import tarfile

import pytest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools')


def backend(tools):
    found = importlib.util.spec_from_file_location('cmake_wheel_under_test', os.path.join(tools, 'cmake_wheel.py'))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


@pytest.fixture(scope='module')
def unpacked(tmp_path_factory):
    out = tmp_path_factory.mktemp('sdist')
    name = backend(TOOLS).build_sdist(str(out))
    assert name == 'morvane-1.0.0.tar.gz'
    with tarfile.open(out / name) as tar:
        names = tar.getnames()
        modes = {m.name: m.mode for m in tar.getmembers()}
        tar.extractall(out / 'tree')
    return out / 'tree' / 'morvane-1.0.0', names, modes


def test_archive_holds_the_build_inputs_and_nothing_built(unpacked):
    root, names, modes = unpacked
    assert all(n.startswith('morvane-1.0.0/') for n in names)
    for needed in ('PKG-INFO', 'pyproject.toml', 'CMakeLists.txt', 'lib/frame/morvane.h', 'cmake/morvane.pc.in',
                   'cvadapter/CMakeLists.txt', 'demo/CMakeLists.txt', 'fuzz/CMakeLists.txt',
                   'python/morvane/search.py', 'python/tools/make_binding.py', 'python/tools/cmake_wheel.py'):
        assert (root / needed).is_file(), needed
    assert not [n for n in names if '__pycache__' in n or n.endswith('.pyc') or '/corpus/' in n or '/build/' in n]
    assert 'Name: morvane\nVersion: 1.0.0\n' in (root / 'PKG-INFO').read_text()
    assert 'backend-path = ["python/tools"]' in (root / 'pyproject.toml').read_text()
    assert modes['morvane-1.0.0/lib/frame/morvane.h'] == 0o644


def test_unpacked_backend_builds_from_the_unpacked_project(unpacked):
    root, _, _ = unpacked
    # The backend named by the archive's pyproject.toml takes the unpacked tree as the project.
    assert backend(str(root / 'python' / 'tools')).PROJECT == str(root)
    # And that tree configures: every CMake file and data file the build lists is there.
    build = root.parent / 'configured'
    done = subprocess.run(['cmake', '-S', str(root), '-B', str(build), '-DMORVANE_BUILD_TESTS=OFF',
                           '-DMORVANE_BUILD_EXAMPLES=OFF', '-DPython3_EXECUTABLE=' + sys.executable],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
